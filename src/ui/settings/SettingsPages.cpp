/*
 * Builds the two settings pages. The general page edits the log file path, safe parsing and tool
 * tip options of the application settings; the screenshot page edits a screenshot object's hot
 * key, folder, file name pattern, size, colours, format and capture type. Every control's change
 * signal writes straight into the bound object. The filling_ flag is raised while FillFromSettings
 * copies values into the controls, so the signals fired by that copying are not written back.
 * Labels get numeric ids with texts so ApplyTexts can translate them again; fields holding values
 * get only an object name.
 */
#include "ui/settings/SettingsPages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AppSettings.h"
#include "base/AppSettingsException.h"
#include "base/Translator.h"
#include "platform/TextCase.h"
#include "capture/ImageEncoders.h"
#include "capture/ScreenShot.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SharedControls.h"
#include "ui/controls/WindowTexts.h"
#include "ui/settings/EntryRules.h"
#include "ui/settings/HotKeyCodes.h"
#include "ui/settings/RuleSpinBox.h"

namespace norvalo {
namespace {

template <typename T>
T* WithId(T* widget, unsigned id, const wchar_t* text) {
    // Returning the widget lets controls be created, given an id and stored in one member
    // initializer.
    SetControlId(widget, id, Q(text));
    return widget;
}

// A label drawn at the bottom of its area, left (0x81) or right (0x84) aligned.
CSK2Static* PageLabel(unsigned id, const wchar_t* text, unsigned flags) {
    // The label has no parent here; the layout it is added to gives it one.
    auto* label = new CSK2Static(nullptr, flags);
    SetControlId(label, id, Q(text));
    return label;
}

// The order of these texts is the stored colour value: FillColours adds them in this order, and
// the combo's index is what SetColors receives.
const wchar_t* const kColourTexts[] = {L"65536 väriä (16bit)", L"16,7 milj. väriä (24bit)", L"True Color (32bit)"};

}  // namespace

// ---- general page ----

CAppCommonSubPage::CAppCommonSubPage(QWidget* parent)
    : CSK2PropertyPage(parent),
      path_(new CSK2EditBrowseCtrl),
      safeParsing_(WithId(new QCheckBox, 1063, L"Käytä vikasietoista login parsintaa (hitaampi)")),
      toolTips_(WithId(new QCheckBox, 1222, L"Näytä työkaluvihjeet")),
      logToolTips_(WithId(new QCheckBox, 1228, L"Näytä login työkaluvihjeet")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* logGroup = WithId(new QGroupBox, 1198, L"Selmikko 2 logitiedosto");
    auto* logLayout = new QVBoxLayout(logGroup);
    logLayout->addWidget(PageLabel(1199, L"Selmikko 2 logitiedoston sijainti", 0x81));
    // Fields holding the user's values are named by their id but get no text by it: the texts
    // applied by id after a language switch would overwrite the values.
    path_->setObjectName(QStringLiteral("1200"));
    // Because the path is read-only in the edit, it changes through the browse control, whose
    // change is also seen as the edit's textChanged. Both signals lead to OnPathChanged.
    path_->SetReadOnly(true);
    path_->SetMode(CSK2EditBrowseCtrl::Mode::File);
    logLayout->addWidget(path_);
    layout->addWidget(logGroup);

    auto* parseGroup = WithId(new QGroupBox, 1062, L"Login parsinta : ");
    auto* parseLayout = new QVBoxLayout(parseGroup);
    parseLayout->addWidget(safeParsing_);
    layout->addWidget(parseGroup);
    layout->addSpacing(8);
    layout->addWidget(toolTips_);
    layout->addWidget(logToolTips_);
    layout->addStretch(1);

    connect(path_, &CSK2EditBrowseCtrl::TextChanged, this, &CAppCommonSubPage::OnPathChanged);
    connect(path_->Edit(), &QLineEdit::textChanged, this, &CAppCommonSubPage::OnPathChanged);
    // Each toggle handler writes only when settings are bound and no fill is running.
    connect(safeParsing_, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_ && !filling_) settings_->SetSafeParsing(on);
    });
    connect(toolTips_, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_ && !filling_) settings_->SetShowToolTips(on);
    });
    connect(logToolTips_, &QCheckBox::toggled, this, [this](bool on) {
        if (!settings_ || filling_) return;
        settings_->SetShowLogToolTips(on);
        // The signal is sent only for a change the user makes, never for a fill, so the log
        // browser is not told about values it already shows.
        emit LogToolTipsChanged(on);
    });
    // Texts are applied last, once every control has its id.
    ApplyTexts();
}

void CAppCommonSubPage::SetSettings(CAppSettings* settings) {
    settings_ = settings;
    // A null pointer leaves the controls as they are, because FillFromSettings returns at once.
    FillFromSettings();
}

void CAppCommonSubPage::FillFromSettings() {
    if (!settings_) return;
    filling_ = true;
    // The filter text is translated again on each fill, so it follows the current language.
    path_->SetFileFilter(Tr(L"Selmikko 2 Logitiedosto") + QStringLiteral(" (playlog.txt)"));
    path_->SetText(Q(settings_->GetGameLogFile()));
    safeParsing_->setChecked(settings_->GetSafeParsing());
    toolTips_->setChecked(settings_->GetShowToolTips());
    logToolTips_->setChecked(settings_->GetShowLogToolTips());
    filling_ = false;
}

void CAppCommonSubPage::EnableGameLogPath(bool enabled) { path_->setEnabled(enabled); }

void CAppCommonSubPage::OnPathChanged(const QString& path) {
    if (!settings_ || filling_) return;
    const std::wstring chosen = W(path);
    // The comparison ignores case, so only a real change is stored. This also drops the second of
    // the two signals one path change can raise.
    if (EqualsIgnoreCase(chosen, settings_->GetGameLogFile())) return;
    settings_->SetGameLogFile(chosen);
    // The new log is read once the settings are saved: the reminder names the button that does it.
    if (!settings_->GetGameLogFile().empty())
        ShowMessage(this, MessageKind::Information,
                    Tr(L"Selmikko 2 logitiedoston sijainti on muuttunut") + QStringLiteral(".\n") +
                        Tr(L"Muista tallentaa asetukset") + QStringLiteral(": ") +
                        Tr(L"uusi logitiedosto luetaan, kun painat työkalurivin painiketta") + QStringLiteral(" \"") +
                        TextOfId(32775, QStringLiteral("Tallenna ohjelman asetukset")) + QStringLiteral("\"."));
}

// ---- screenshot page ----

CAppScreenShotSubPage::CAppScreenShotSubPage(QWidget* parent)
    : CSK2PropertyPage(parent),
      hotKeyLabel_(PageLabel(1084, L"Pikanäppäinyhdistelmä : ", 0x81)),
      hotKey_(new CSK2HotKeyCtrl),
      hotKeyHint_(new QLabel),
      folder_(new CSK2EditBrowseCtrl),
      pattern_(new QLineEdit),
      width_(new CRuleSpinBox(10, 2048, 640, ImageSizeEntry)),
      height_(new CRuleSpinBox(10, 2048, 480, ImageSizeEntry)),
      colours_(new QComboBox),
      formats_(new QComboBox),
      wholeScreen_(WithId(new QRadioButton, 1082, L"Koko ruutu")),
      activeWindow_(WithId(new QRadioButton, 1081, L"Aktiivinen ikkuna")),
      clientArea_(WithId(new QCheckBox, 1083, L"Aktiivisen ikkunan asiakasalue")) {
    // Value fields are named by id only, without text, as on the general page.
    hotKey_->setObjectName(QStringLiteral("1087"));
    hotKeyHint_->setObjectName(QStringLiteral("hotKeyHint"));
    hotKeyHint_->setWordWrap(true);
    // The hint stays hidden until ShowHotKeyHint is given a text.
    hotKeyHint_->hide();
    folder_->setObjectName(QStringLiteral("1093"));
    pattern_->setObjectName(QStringLiteral("1088"));
    width_->setObjectName(QStringLiteral("1090"));
    height_->setObjectName(QStringLiteral("1092"));
    colours_->setObjectName(QStringLiteral("1069"));
    formats_->setObjectName(QStringLiteral("1066"));
    folder_->SetMode(CSK2EditBrowseCtrl::Mode::Folder);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* imageGroup = WithId(new QGroupBox, 1085, L"Kuvan tiedot : ");
    auto* grid = new QGridLayout(imageGroup);
    grid->addWidget(hotKeyLabel_, 0, 0, 1, 4);
    grid->addWidget(hotKey_, 1, 0, 1, 4);
    grid->addWidget(hotKeyHint_, 2, 0, 1, 4);
    grid->addWidget(PageLabel(1074, L"Kohdehakemisto : ", 0x81), 3, 0, 1, 4);
    grid->addWidget(folder_, 4, 0, 1, 4);
    grid->addWidget(PageLabel(1077, L"Tiedostonimen malli : ", 0x81), 5, 0, 1, 4);
    grid->addWidget(pattern_, 6, 0, 1, 4);
    auto* help = new QLabel;
    SetControlId(help, 1065,
                 Q(L"Seuraavat merkinnät korvataan: vuosi=%Y, kuukausi=%m, päivä=%d, tunti=%H, min=%M, sek=%S"));
    help->setWordWrap(true);
    // Blue in the light looks, light blue in the dark one.
    help->setForegroundRole(QPalette::Link);
    grid->addWidget(help, 7, 0, 1, 4);
    grid->addWidget(PageLabel(1076, L"Leveys : ", 0x84), 8, 0);
    grid->addWidget(width_, 8, 1);
    grid->addWidget(PageLabel(1079, L"Korkeus : ", 0x84), 8, 2);
    grid->addWidget(height_, 8, 3);
    grid->addWidget(PageLabel(1078, L"Värit : ", 0x84), 9, 0);
    grid->addWidget(colours_, 9, 1);
    grid->addWidget(PageLabel(1080, L"Formaatti : ", 0x84), 9, 2);
    grid->addWidget(formats_, 9, 3);
    layout->addWidget(imageGroup);

    auto* captureGroup = WithId(new QGroupBox, 1086, L"Kuvankaappaus : ");
    auto* captureLayout = new QVBoxLayout(captureGroup);
    captureLayout->addWidget(wholeScreen_);
    captureLayout->addWidget(activeWindow_);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(clientArea_);
    captureLayout->addLayout(indented);
    layout->addWidget(captureGroup);
    layout->addStretch(1);
    colours_->setMaxVisibleItems(8);

    // Each combination pressed is taken over (or refused) at once, so the field always shows the
    // key that is registered.
    connect(hotKey_, &CSK2HotKeyCtrl::KeyPressed, this, [this](QKeyCombination pressed) { OnHotKeyPressed(pressed); });
    // The stored text is trimmed, but the edit keeps showing what was typed, spaces included.
    auto storeText = [this](QLineEdit* edit, bool folder) {
        if (!screenShot_ || filling_) return;
        const std::wstring text = Trim(W(edit->text()));
        if (folder)
            screenShot_->SetTargetFolder(text);
        else
            screenShot_->SetFilePattern(text);
    };
    // The lambdas capture storeText by copy, together with this.
    connect(folder_->Edit(), &QLineEdit::textChanged, this, [=, this] { storeText(folder_->Edit(), true); });
    connect(pattern_, &QLineEdit::textChanged, this, [=, this] { storeText(pattern_, false); });
    // CRuleSpinBox turns keyboard tracking off, so valueChanged fires on commit or a spin step,
    // not on each typed digit.
    connect(width_, &QSpinBox::valueChanged, this, [this] { OnSizeEdited(width_, true); });
    connect(height_, &QSpinBox::valueChanged, this, [this] { OnSizeEdited(height_, false); });
    connect(colours_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1, seen after the combo is cleared, is never stored.
        if (screenShot_ && !filling_ && index >= 0) screenShot_->SetColors(static_cast<unsigned>(index));
    });
    connect(formats_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!screenShot_ || filling_) return;
        // The combo was filled in the encoder list's order, so an index picks the same encoder. An
        // index outside the list stores a null format.
        const auto encoders = CImageEncoderList::GetInstance().Entries();
        screenShot_->SetFormat(index >= 0 && index < static_cast<int>(encoders.size()) ? encoders[static_cast<size_t>(index)]
                                                                                         : nullptr);
    });
    // The handler reads the check states rather than the toggled value, so whichever of these
    // signals comes last stores the final choice.
    connect(wholeScreen_, &QRadioButton::toggled, this, [this] { OnCaptureChanged(); });
    connect(activeWindow_, &QRadioButton::toggled, this, [this] { OnCaptureChanged(); });
    connect(clientArea_, &QCheckBox::toggled, this, [this] { OnCaptureChanged(); });
    // The colours and formats are filled before ApplyTexts, which fills the colours once more in
    // the current language.
    FillColours();
    FillFormats();
    ApplyTexts();
}

void CAppScreenShotSubPage::SetScreenShot(CScreenShot* screenShot) {
    screenShot_ = screenShot;
    // The hot key label and field are shown only for a screenshot object that can take hot keys;
    // null hides them.
    const bool hotKey = screenShot && screenShot->IsHotKeyCapable();
    hotKeyLabel_->setVisible(hotKey);
    hotKey_->setVisible(hotKey);
    FillFromSettings();
}

void CAppScreenShotSubPage::FillColours() {
    // The caller's flag is restored rather than cleared, because FillFromSettings calls this with
    // filling_ already raised and its later steps must stay unstored.
    const bool wasFilling = filling_;
    filling_ = true;
    // The selection is kept across re-translation; an empty combo's -1 becomes 0.
    const int selected = std::max(0, colours_->currentIndex());
    colours_->clear();
    for (const wchar_t* text : kColourTexts) colours_->addItem(Tr(text));
    colours_->setCurrentIndex(selected);
    filling_ = wasFilling;
}

void CAppScreenShotSubPage::FillFormats() {
    const bool wasFilling = filling_;
    filling_ = true;
    formats_->clear();
    for (const auto& encoder : CImageEncoderList::GetInstance().Entries()) formats_->addItem(Q(encoder->formatDescription));
    // The first encoder is selected, or none when the list is empty.
    formats_->setCurrentIndex(formats_->count() > 0 ? 0 : -1);
    filling_ = wasFilling;
}

void CAppScreenShotSubPage::FillFromSettings() {
    if (!screenShot_) return;
    filling_ = true;
    ShowRegisteredHotKey();
    // Any hint left from an earlier key press is cleared.
    ShowHotKeyHint(nullptr);
    folder_->SetText(Q(screenShot_->GetTargetFolder()));
    pattern_->setText(Q(screenShot_->GetFilePattern()));
    width_->setValue(static_cast<int>(screenShot_->GetWidth()));
    height_->setValue(static_cast<int>(screenShot_->GetHeight()));
    colours_->setCurrentIndex(static_cast<int>(screenShot_->GetColors()));
    // The format list is rebuilt on each fill, so it shows the encoder list as it is now.
    FillFormats();
    int format = -1;
    // The stored format is matched by description, ignoring case; the last match wins, and no
    // match leaves the combo with no selection.
    if (const auto& stored = screenShot_->GetFormat())
        for (int i = 0; i < formats_->count(); ++i)
            if (EqualsIgnoreCase(W(formats_->itemText(i)), stored->formatDescription)) format = i;
    formats_->setCurrentIndex(format);
    const unsigned capture = screenShot_->GetCaptureType();
    // 0 checks whole screen. Any other value checks active window, and 2 also ticks client area,
    // so 1 gives the window without the client area.
    wholeScreen_->setChecked(capture == 0);
    activeWindow_->setChecked(capture != 0);
    clientArea_->setChecked(capture == 2);
    // Enabling follows the freshly set radios, since their toggle handlers ran during the fill.
    UpdateCaptureEnabling();
    filling_ = false;
}

void CAppScreenShotSubPage::ApplyTexts() {
    CSK2PropertyPage::ApplyTexts();
    FillColours();
    hotKey_->setPlaceholderText(Tr(L"Ei pikanäppäintä"));
    // hotKeyHintText_ keeps the untranslated text, so the hint shown now appears again in the new
    // language.
    ShowHotKeyHint(hotKeyHintText_);
}

void CAppScreenShotSubPage::SetControlsEnabled(bool enabled) {
    // Only direct children are switched; the controls inside the group boxes follow their boxes.
    // After enabling, the client-area rule is applied again.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setEnabled(enabled);
    if (enabled) UpdateCaptureEnabling();
}

void CAppScreenShotSubPage::OnHotKeyPressed(QKeyCombination combination) {
    // Presses are ignored while no object is bound or it cannot take hot keys.
    if (!screenShot_ || !screenShot_->IsHotKeyCapable()) return;
    const HotKeyEntryDecision decision = DecideHotKeyEntry(HotKeyPressOf(combination));
    ShowHotKeyHint(decision.hint);
    // Actions other than clear and store change nothing but the hint.
    if (decision.action == HotKeyEntryAction::kClear) screenShot_->SetHotKey(0, {});
    if (decision.action == HotKeyEntryAction::kStore) StoreHotKey(decision.code);
    // The field is redrawn from what is registered, so an ignored or refused press shows the
    // earlier key again.
    ShowRegisteredHotKey();
}

// A combination the desktop refuses leaves the key registered before it in place.
void CAppScreenShotSubPage::StoreHotKey(uint16_t code) {
    try {
        // The code is stored together with its display text.
        screenShot_->SetHotKey(code, W(HotKeyText(code)));
    } catch (const CAppSettingsException& error) {
        ShowRegisteredHotKey();
        ShowMessage(this, MessageKind::Error, Q(error.Message()));
    }
}

void CAppScreenShotSubPage::ShowRegisteredHotKey() {
    const auto& hotKey = screenShot_ ? screenShot_->GetHotKey() : nullptr;
    // With no hot key the text is empty, so the field shows its placeholder.
    hotKey_->setText(hotKey ? HotKeyText(hotKey->GetCode()) : QString());
}

void CAppScreenShotSubPage::ShowHotKeyHint(const wchar_t* hint) {
    hotKeyHintText_ = hint;
    hotKeyHint_->setText(hint ? Tr(hint) : QString());
    // isVisibleTo tests the field's visibility within the page, so the hint follows the hot key
    // field even while the page itself is not shown.
    hotKeyHint_->setVisible(hint != nullptr && hotKey_->isVisibleTo(this));
}

void CAppScreenShotSubPage::OnSizeEdited(QSpinBox* field, bool width) {
    if (!screenShot_ || filling_) return;
    // The spin box range keeps the value within 10..2048, so the cast cannot go negative.
    const unsigned value = static_cast<unsigned>(field->value());
    if (width)
        screenShot_->SetWidth(value);
    else
        screenShot_->SetHeight(value);
}

// Client area can be ticked only when active window is chosen and the page itself is enabled.
void CAppScreenShotSubPage::UpdateCaptureEnabling() { clientArea_->setEnabled(activeWindow_->isChecked() && isEnabled()); }

void CAppScreenShotSubPage::OnCaptureChanged() {
    // Enabling is updated even during a fill; only storing is skipped.
    UpdateCaptureEnabling();
    if (!screenShot_ || filling_) return;
    // This is the inverse of FillFromSettings: whole screen gives 0, active window gives 1, and
    // active window with client area gives 2. With neither radio checked nothing is stored.
    if (wholeScreen_->isChecked())
        screenShot_->SetCaptureType(0);
    else if (activeWindow_->isChecked())
        screenShot_->SetCaptureType(clientArea_->isChecked() ? 2 : 1);
}

}  // namespace norvalo
