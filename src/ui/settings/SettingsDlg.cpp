#include "ui/settings/SettingsDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/AppSettings.h"
#include "ui/controls/WindowTexts.h"

namespace norvalo {

CSettingsDlg::CSettingsDlg(QWidget* parent) : QWidget(parent), text_(new QLabel) {
    auto* layout = new QVBoxLayout(this);
    text_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setTextFormat(Qt::PlainText);
    layout->addWidget(text_);
}

void CSettingsDlg::SetSettings(const CAppSettings* settings) {
    settings_ = settings;
    ApplyTexts();
}

void CSettingsDlg::ApplyTexts() {
    if (!settings_) return;
    text_->setText(Tr(L"Asetustiedosto") + QStringLiteral(": ") + QString::fromStdString(settings_->GetSettingsFile().string()) +
                   QStringLiteral("\n") + Tr(L"Selmikko 2 logitiedoston sijainti") + QStringLiteral(": ") +
                   Q(settings_->GetGameLogFile()));
}

}  // namespace norvalo
