#include "ui/log/CountDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/controls/WindowTexts.h"

namespace norvalo {

CCountDialog::CCountDialog(int lastCount, QWidget* parent)
    : QDialog(parent), number_(new QSpinBox), toEnd_(new QCheckBox) {
    setWindowTitle(Tr(L"Määritä tiimipelien lukumäärä"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Tr(L"Syötä tiimipelien lukumäärä : ")));
    number_->setRange(1, 9999);
    number_->setValue(lastCount > 0 ? lastCount : 3);
    row->addWidget(number_);
    layout->addLayout(row);
    toEnd_->setText(Tr(L"Laske login loppuun asti"));
    layout->addWidget(toEnd_);
    connect(toEnd_, &QCheckBox::toggled, number_, &QWidget::setDisabled);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr(L"OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr(L"Peruuta"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CCountDialog::EnteredNumber() const {
    return number_->value();
}

int CCountDialog::Count() const {
    return toEnd_->isChecked() ? 0 : number_->value();
}

}  // namespace norvalo
