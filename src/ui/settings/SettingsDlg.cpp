/*
 * Builds the settings window as one property sheet holding the general page and the screenshot
 * page. It hands the settings object to both pages and forwards the general page's log tool-tip
 * signal. Until SetSettings gives them an object, the pages' change handlers return early and
 * store nothing.
 */
#include "ui/settings/SettingsDlg.h"

#include <QVBoxLayout>

#include "app/AppSettings.h"
#include "ui/controls/SharedControls.h"
#include "ui/settings/SettingsPages.h"

namespace norvalo {

namespace {
// The navigation bar's pictures of the two pages: the game log, and the program's own icon.
constexpr int kGeneralPicture = 32772;
constexpr int kScreenShotPicture = 128;
}  // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent)
    : QWidget(parent), sheet_(new CSK2PropertySheetBase), common_(new CAppCommonSubPage), screenShot_(new CAppScreenShotSubPage) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet_);
    // The order of the AddPage calls fixes the page indices, 0 general and 1 screenshots, as used
    // by ShowPage and CurrentPage. The first page added becomes the current one.
    sheet_->AddPage(common_, L"Yleiset asetukset", kGeneralPicture);
    sheet_->AddPage(screenShot_, L"Kuvankaappaukset", kScreenShotPicture);
    connect(common_, &CAppCommonSubPage::LogToolTipsChanged, this, &CSettingsDlg::LogToolTipsChanged);
}

void CSettingsDlg::SetSettings(CAppSettings* settings) {
    common_->SetSettings(settings);
    // Null settings give the screenshot page a null object, which also hides its hot key controls.
    screenShot_->SetScreenShot(settings ? &settings->GetScreenShot() : nullptr);
}

void CSettingsDlg::EnableGameLogPath(bool enabled) { common_->EnableGameLogPath(enabled); }

// Qt's isEnabled also returns false when an ancestor widget is disabled.
bool CSettingsDlg::IsGameLogPathEnabled() const { return common_->GameLogPath()->isEnabled(); }

void CSettingsDlg::ApplyTexts() { sheet_->ApplyTexts(); }

}  // namespace norvalo
