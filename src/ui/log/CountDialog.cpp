/*
 * Asks how many team-play games to count, with a check box to count to the end of the log instead.
 * The field starts at the previous count, or 3 if there is none, and is selected so typing
 * replaces it. Checking the box disables the field. The caller runs the dialog modally and
 * afterwards reads Count for the request and EnteredNumber as the next default.
 */
#include "ui/log/CountDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/controls/MessageBoxes.h"
#include "ui/controls/WindowTexts.h"

namespace norvalo {

namespace {

constexpr unsigned kLabelId = 1220;
constexpr unsigned kNumberId = 1221;
constexpr unsigned kToEndId = 1223;
// The starting number when the caller passes a lastCount of 0.
constexpr unsigned kFirstCount = 3;

}  // namespace

CCountDialog::CCountDialog(unsigned lastCount, QWidget* parent)
    : QDialog(parent), number_(new QLineEdit), toEnd_(new QCheckBox) {
    setWindowTitle(Tr(L"Määritä tiimipelien lukumäärä"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel;
    SetControlId(label, kLabelId, Tr(L"Syötä tiimipelien lukumäärä : "));
    label->setText(Tr(L"Syötä tiimipelien lukumäärä : "));
    label->setBuddy(number_);
    row->addWidget(label);

    // Digits only, and few enough of them that the number always fits.
    number_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), number_));
    number_->setProperty("norvaloControlId", kNumberId);
    number_->setText(QString::number(lastCount > 0 ? lastCount : kFirstCount));
    number_->selectAll();
    row->addWidget(number_);
    layout->addLayout(row);

    SetControlId(toEnd_, kToEndId, Tr(L"Laske login loppuun asti"));
    toEnd_->setText(Tr(L"Laske login loppuun asti"));
    layout->addWidget(toEnd_);
    // The field is disabled while the box is checked, because Count then ignores its number.
    connect(toEnd_, &QCheckBox::toggled, number_, &QWidget::setDisabled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr(L"OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr(L"Peruuta"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    number_->setFocus();
}

unsigned CCountDialog::EnteredNumber() const {
    bool isNumber = false;
    // An empty field fails toUInt and gives 0, the same as a typed 0, so accept rejects both.
    const unsigned number = number_->text().trimmed().toUInt(&isNumber);
    return isNumber ? number : 0;
}

unsigned CCountDialog::Count() const {
    return toEnd_->isChecked() ? 0 : EnteredNumber();
}

void CCountDialog::accept() {
    // Counting to the end needs no number. Otherwise a zero or unreadable number keeps the dialog
    // open.
    if (!toEnd_->isChecked() && EnteredNumber() == 0) {
        ShowMessage(this, MessageKind::Warning, Tr(L"Syötä kelveollinen tiimipelien lukumäärä"));
        // Back to the field for the next try, even where no window manager hands the focus back.
        activateWindow();
        number_->setFocus();
        number_->selectAll();
        return;
    }
    QDialog::accept();
}

}  // namespace norvalo
