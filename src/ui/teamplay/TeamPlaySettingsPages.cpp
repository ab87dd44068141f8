/*
 * Builds the pages of the team play advanced settings sheet: general, result saving, screenshots,
 * server upload and live page. Each page binds its widgets to one CTeamPlaySettings handed over by
 * the sheet. Every page runs the same cycle: SetSettings keeps the pointer, and FillFromSettings
 * copies values into the widgets with filling_ set so that the change handlers do not write them
 * back. After that, each widget signal writes its value straight into the settings and calls
 * UpdateEnabling to grey out dependent controls. ApplyTexts re-translates after a language switch,
 * including labels that have no id. The server page runs its connection test on a worker thread
 * and hands the messages back to the GUI thread.
 */
#include "ui/teamplay/TeamPlaySettingsPages.h"

#include <algorithm>
#include <functional>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/AppLog.h"
#include "base/Translator.h"
#include "platform/TextCase.h"
#include "platform/WideFormat.h"
#include "publish/FtpLibrary.h"
#include "publish/FtpUpload.h"
#include "publish/ServerSettings.h"
#include "teamplay/TeamPlaySettings.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SharedControls.h"
#include "ui/controls/WindowTexts.h"
#include "ui/settings/EntryRules.h"
#include "ui/settings/RuleSpinBox.h"
#include "ui/settings/SettingsPages.h"

namespace norvalo {
namespace {

// Sets the id and its text on the widget and returns the same pointer, so a control can be made
// and named inside a member initializer.
template <typename T>
T* WithId(T* widget, unsigned id, const wchar_t* text) {
    SetControlId(widget, id, Q(text));
    return widget;
}

// Creates a static label with the given flags and sets its id and text the same way WithId does.
CSK2Static* Label(unsigned id, const wchar_t* text, unsigned flags = 0x81) {
    auto* label = new CSK2Static(nullptr, flags);
    SetControlId(label, id, Q(text));
    return label;
}

// A label without an id of its own: its text goes through the translator by the Finnish text.
class CTranslatedLabel : public QLabel {
public:
    // The text is set once here and again by each ApplyText. Only the pointer is kept, so the text
    // must outlive the label; every caller in this file passes a literal.
    explicit CTranslatedLabel(const wchar_t* finnish) : finnish_(finnish) { ApplyText(); }
    void ApplyText() { setText(Tr(finnish_)); }

private:
    const wchar_t* finnish_;
};

// Walks every QLabel below root and re-applies text only to CTranslatedLabel ones. Labels with ids
// are left to the id-based pass.
void ApplyTranslatedLabels(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>())
        if (auto* translated = dynamic_cast<CTranslatedLabel*>(label)) translated->ApplyText();
}

// Calls `store` once the list's own handlers have changed the bound values.
void OnListChanged(CSK2VSListBox* list, QObject* context, std::function<void()> store) {
    // Insertions, removals, moves and data edits each schedule one queued call, so several changes
    // handled in one event give several calls to store.
    QAbstractItemModel* model = list->List()->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(model, signal, context, store, Qt::QueuedConnection);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, context, store, Qt::QueuedConnection);
    QObject::connect(model, &QAbstractItemModel::dataChanged, context, store, Qt::QueuedConnection);
}

// The protection choices of an FTP connection, in the order of FtpSecurity's values.
constexpr const wchar_t* kSecurityChoices[] = {
    L"TLS, jos palvelin tarjoaa sitä (suositus)",
    L"Vain TLS (salaamaton yhteys on virhe)",
    L"Tavallinen FTP (salasana kulkee salaamattomana)",
};

bool IsSftpHost(const QString& host) { return host.trimmed().startsWith(QStringLiteral("sftp://"), Qt::CaseInsensitive); }

// The extra-info checkbox shows one of these two texts, picked by UpdateEnabling from the counting
// mode.
constexpr const wchar_t* kAlsoAsWeight = L"Laske tiimien tulokset myös painona";
constexpr const wchar_t* kAlsoAsPoints = L"Laske tiimien tulokset myös pisteinä";

}  // namespace

// ---- general settings (dialog 340) ----

CTPStartSettingsDlg::CTPStartSettingsDlg(QWidget* parent)
    : CSK2PropertyPage(parent),
      title_(new QLineEdit),
      titleNote_(new QLabel),
      internal_(WithId(new QCheckBox, 1176, L"Tiimin sisäinen kilpailu")),
      public_(WithId(new QCheckBox, 1177, L"Julkinen kisa (kaikki pelaajat osallistuvat)")),
      playersPerTeam_(new CRuleSpinBox(1, 31, 8, PlayersPerTeamEntry)),
      allPlayers_(WithId(new QCheckBox, 1185, L"Kaikki tiimin pelaajat osallistuu")),
      teams_(new CStringListBox),
      byPosition_(WithId(new QRadioButton, 1180, L"Sijoitusten mukaan")),
      byWeight_(WithId(new QRadioButton, 1181, L"Painon mukaan")),
      additionalInfo_(WithId(new QCheckBox, 1207, kAlsoAsWeight)),
      deuce_(WithId(new QCheckBox, 1226, L"Tasatilanteessa määritä pelaajien sijoitus suurimman kalan mukaan")),
      placingPoints_(new CUINTListBox),
      fishPoints_(new CUINTListBox),
      keepInactive_(WithId(new QCheckBox, 1238, L"Pidä poistunut pelaajat kilpailussa")),
      recount_(WithId(new QPushButton, 1206, L"Päivitä tulokset")),
      save_(WithId(new QPushButton, 1231, L"Tallenna tulokset")) {
    // Fields holding the user's values are named by their id but get no text by it: the texts
    // applied by id after a language switch would overwrite the values.
    title_->setObjectName(QStringLiteral("1209"));
    playersPerTeam_->setObjectName(QStringLiteral("1183"));
    teams_->setObjectName(QStringLiteral("1178"));
    placingPoints_->setObjectName(QStringLiteral("1188"));
    fishPoints_->setObjectName(QStringLiteral("1187"));
    // The page stacks the title row, the teams group, the counting group, the points group, the
    // keep-inactive box and the buttons.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(Label(1208, L"Tiimipelin nimi : ", 0x84));
    titleRow->addWidget(title_, 1);
    layout->addLayout(titleRow);
    // The title goes into the game's log: the field takes no more than the settings allow.
    title_->setMaxLength(static_cast<int>(CTeamPlaySettings::kMaxTitleLength));
    titleNote_->setObjectName(QStringLiteral("titleNote"));
    titleNote_->setWordWrap(true);
    titleNote_->hide();
    layout->addWidget(titleNote_);

    // The teams group uses a two-column grid: the options on the left, and the team list on the
    // right spanning four rows.
    auto* teamsGroup = WithId(new QGroupBox, 1215, L"Tiimit : ");
    auto* teamsLayout = new QGridLayout(teamsGroup);
    teamsLayout->addWidget(internal_, 0, 0);
    teamsLayout->addWidget(public_, 1, 0);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(Label(1182, L"Pelaajien lkm tiimissä : ", 0x81));
    countRow->addWidget(playersPerTeam_);
    teamsLayout->addLayout(countRow, 2, 0);
    teamsLayout->addWidget(allPlayers_, 3, 0);
    teamsLayout->addWidget(new CTranslatedLabel(L"Tiimit"), 0, 1);
    teamsLayout->addWidget(teams_, 1, 1, 4, 1);
    teamsLayout->setRowStretch(4, 1);
    layout->addWidget(teamsGroup);

    auto* countingGroup = WithId(new QGroupBox, 1179, L"Pistelasku : ");
    auto* countingLayout = new QVBoxLayout(countingGroup);
    countingLayout->addWidget(byPosition_);
    countingLayout->addWidget(byWeight_);
    countingLayout->addWidget(additionalInfo_);
    countingLayout->addWidget(deuce_);
    layout->addWidget(countingGroup);

    auto* pointsGroup = WithId(new QGroupBox, 1186, L"Pisteet : ");
    auto* pointsLayout = new QGridLayout(pointsGroup);
    pointsLayout->addWidget(new CTranslatedLabel(L"Sijoitusten pisteet"), 0, 0);
    pointsLayout->addWidget(new CTranslatedLabel(L"Isoimman kalan pisteet"), 0, 1);
    pointsLayout->addWidget(placingPoints_, 1, 0);
    pointsLayout->addWidget(fishPoints_, 1, 1);
    layout->addWidget(pointsGroup, 1);
    layout->addWidget(keepInactive_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(recount_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);
    // Recount and save stay disabled until the owner enables them through EnableRecount and
    // EnableSaveResults.
    recount_->setEnabled(false);
    save_->setEnabled(false);

    // The button group makes the two counting radios exclusive, so one being checked unchecks the
    // other.
    auto* countingButtons = new QButtonGroup(this);
    countingButtons->addButton(byPosition_);
    countingButtons->addButton(byWeight_);

    // Every edit stores the title at once and refreshes the length note, which also runs during
    // filling.
    connect(title_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (settings_ && !filling_) settings_->SetTitle(W(text));
        UpdateTitleNote();
    });
    // Connects a checkbox to a setter given as a member pointer. The value is stored only when
    // settings exist and no fill is in progress, but enabling is refreshed on every toggle.
    auto onCheck = [this](QCheckBox* box, void (CTeamPlaySettings::*set)(bool)) {
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
            if (settings_ && !filling_) (settings_->*set)(on);
            UpdateEnabling();
        });
    };
    onCheck(internal_, &CTeamPlaySettings::SetInternalCompetition);
    onCheck(public_, &CTeamPlaySettings::SetPublicCompetition);
    onCheck(allPlayers_, &CTeamPlaySettings::SetAllPlayers);
    onCheck(additionalInfo_, &CTeamPlaySettings::SetSaveAdditionalInfo);
    onCheck(deuce_, &CTeamPlaySettings::SetDeuceLargestFish);
    onCheck(keepInactive_, &CTeamPlaySettings::SetKeepInactivePlayers);
    // Only byPosition_ is connected. Checking byWeight_ unchecks it through the button group, and
    // that stores false.
    connect(byPosition_, &QRadioButton::toggled, this, [this](bool on) {
        if (settings_ && !filling_) settings_->SetCountByPosition(on);
        UpdateEnabling();
    });
    // The players-per-team value is stored through SetPointCount.
    connect(playersPerTeam_, &QSpinBox::valueChanged, this, [this](int value) {
        if (settings_ && !filling_) settings_->SetPointCount(static_cast<unsigned>(value));
    });
    // The lists edit the member copies teamNames_, placing_ and fish_. These handlers copy them
    // back into the settings after the lists' own handlers have run.
    OnListChanged(teams_, this, [this] { StoreTeamNames(); });
    OnListChanged(placingPoints_, this, [this] { StorePoints(); });
    OnListChanged(fishPoints_, this, [this] { StorePoints(); });
    connect(recount_, &QPushButton::clicked, this, &CTPStartSettingsDlg::RecountRequested);
    connect(save_, &QPushButton::clicked, this, &CTPStartSettingsDlg::SaveResultsRequested);
    // Runs once with no settings, so the initial widget states already agree with each other.
    UpdateEnabling();
}

// The page does not own the settings. A null pointer makes FillFromSettings return early and
// leaves the widgets as they were.
void CTPStartSettingsDlg::SetSettings(CTeamPlaySettings* settings) {
    settings_ = settings;
    FillFromSettings();
}

// filling_ is raised for the whole copy, because every setChecked and setText below fires a change
// signal whose handler would otherwise write the value straight back.
void CTPStartSettingsDlg::FillFromSettings() {
    if (!settings_) return;
    filling_ = true;
    title_->setText(Q(settings_->GetStoredTitle()));
    internal_->setChecked(settings_->IsInternalCompetition());
    public_->setChecked(settings_->IsPublicCompetition());
    playersPerTeam_->setValue(static_cast<int>(settings_->GetPointCount()));
    allPlayers_->setChecked(settings_->GetAllPlayers());
    teamNames_ = settings_->GetTeamNames();
    // The list binds to a copy of the team names, not to the settings' own vector; StoreTeamNames
    // writes the copy back.
    teams_->Bind(&teamNames_);
    byPosition_->setChecked(settings_->GetCountByPosition());
    // Both radios are set explicitly, so the right one is checked even if the button group had
    // none checked before.
    byWeight_->setChecked(!settings_->GetCountByPosition());
    additionalInfo_->setChecked(settings_->GetSaveAdditionalInfo());
    deuce_->setChecked(settings_->GetDeuceLargestFish());
    placing_ = settings_->GetPlacingPoints();
    fish_ = settings_->GetFishPoints();
    placingPoints_->Bind(&placing_);
    fishPoints_->Bind(&fish_);
    keepInactive_->setChecked(settings_->GetKeepInactivePlayers());
    filling_ = false;
    // Enabling is refreshed only after filling_ is cleared, from the final widget states.
    UpdateEnabling();
}

// The base class applies the texts by id first. The translated labels, the lists and their
// relabelling follow. UpdateEnabling runs last so that the counting-dependent text of the
// extra-info box replaces the one the id pass set.
void CTPStartSettingsDlg::ApplyTexts() {
    CSK2PropertyPage::ApplyTexts();
    ApplyTranslatedLabels(this);
    teams_->ApplyTexts();
    placingPoints_->ApplyTexts();
    fishPoints_->ApplyTexts();
    placingPoints_->Relabel();
    fishPoints_->Relabel();
    UpdateEnabling();
}

// The public and internal boxes exclude each other, since each is disabled while the other is
// checked. Players per team needs a non-public competition without "all players". The point lists
// are enabled when counting by position or with extra info, so counting by weight without extra
// disables both.
void CTPStartSettingsDlg::UpdateEnabling() {
    const bool isPublic = public_->isChecked();
    internal_->setEnabled(!isPublic);
    public_->setEnabled(!internal_->isChecked());
    allPlayers_->setEnabled(!isPublic);
    teams_->setEnabled(!isPublic);
    playersPerTeam_->setEnabled(!isPublic && !allPlayers_->isChecked());
    const bool byPosition = byPosition_->isChecked();
    SetObjectText(additionalInfo_, Tr(byPosition ? kAlsoAsWeight : kAlsoAsPoints));
    const bool points = byPosition || additionalInfo_->isChecked();
    placingPoints_->setEnabled(points);
    fishPoints_->setEnabled(points);
    UpdateTitleNote();
}

// Shows the settings' own message when the stored title is too long, shows the length limit when
// the field is full, and otherwise hides the note.
void CTPStartSettingsDlg::UpdateTitleNote() {
    // A settings file may hold a longer title than the field takes: the field shows its start and
    // the note says that a team play will not start with it.
    if (settings_ && settings_->IsTitleTooLong()) {
        titleNote_->setText(Q(CTeamPlaySettings::TitleTooLongText()));
    } else if (title_->text().size() >= title_->maxLength()) {
        titleNote_->setText(Q(FormatWide(L"%s: %u.", TranslateText(L"Nimen suurin sallittu pituus merkkeinä"),
                                         static_cast<unsigned>(CTeamPlaySettings::kMaxTitleLength))));
    } else {
        titleNote_->hide();
        return;
    }
    titleNote_->show();
}

// Copies the bound team names into the settings, unless filling, and refreshes the title note.
void CTPStartSettingsDlg::StoreTeamNames() {
    if (settings_ && !filling_) settings_->SetTeamNames(teamNames_);
    UpdateTitleNote();
}

// Both point lists are written back whichever of them changed.
void CTPStartSettingsDlg::StorePoints() {
    if (!settings_ || filling_) return;
    settings_->SetPlacingPoints(placing_);
    settings_->SetFishPoints(fish_);
}

// Called by the owner of the sheet; the page itself only disables these buttons at construction.
void CTPStartSettingsDlg::EnableRecount(bool enabled) { recount_->setEnabled(enabled); }
void CTPStartSettingsDlg::EnableSaveResults(bool enabled) { save_->setEnabled(enabled); }

// ---- saving the results (dialog 106) ----

CTPSaveInfoPage::CTPSaveInfoPage(QWidget* parent)
    : CSK2PropertyPage(parent),
      gameResults_(WithId(new QCheckBox, 1138, L"Pelien tulokset")),
      scoreboard_(WithId(new QCheckBox, 1139, L"Pistepörssi")),
      cap_(WithId(new QCheckBox, 1140, L"Ero kärkeen")),
      individual_(WithId(new QCheckBox, 1141, L"Henkilökohtaiset tulokset")),
      save_(WithId(new QCheckBox, 1144, L"Tallenna tulokset kovalevylle")),
      saveFrequent_(WithId(new QCheckBox, 1145, L"Tallenna jokaisen pelin jälkeen")),
      targetLabel_(Label(1146, L"Tiedosto : ")),
      target_(new CSK2EditBrowseCtrl),
      typeGroup_(WithId(new QGroupBox, 1235, L"Tiedostotyyppi : ")),
      html_(WithId(new QRadioButton, 1236, L"Nettisivu (HTML)")),
      ods_(WithId(new QRadioButton, 1237, L"Laskentataulukko (ODS)")) {
    // Named by id with no text, like the general page's value fields. The browse button is handled
    // here rather than by the control.
    target_->setObjectName(QStringLiteral("1147"));
    target_->SetMode(CSK2EditBrowseCtrl::Mode::Custom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* dataGroup = WithId(new QGroupBox, 1142, L"Tallennettavat tiedot : ");
    auto* dataLayout = new QVBoxLayout(dataGroup);
    dataLayout->addWidget(gameResults_);
    auto* indented = new QHBoxLayout;
    indented->addSpacing(20);
    indented->addWidget(individual_);
    dataLayout->addLayout(indented);
    dataLayout->addWidget(scoreboard_);
    dataLayout->addWidget(cap_);
    layout->addWidget(dataGroup);

    auto* diskGroup = WithId(new QGroupBox, 1143, L"Tallennus kovalevylle : ");
    auto* diskLayout = new QVBoxLayout(diskGroup);
    diskLayout->addWidget(save_);
    diskLayout->addWidget(saveFrequent_);
    diskLayout->addWidget(targetLabel_);
    diskLayout->addWidget(target_);
    auto* typeLayout = new QVBoxLayout(typeGroup_);
    typeLayout->addWidget(html_);
    typeLayout->addWidget(ods_);
    diskLayout->addWidget(typeGroup_);
    layout->addWidget(diskGroup);
    layout->addStretch(1);

    // Uses the same write-unless-filling pattern as the general page. Every box refreshes
    // enabling, because the game-results and save boxes gate other controls.
    auto onCheck = [this](QCheckBox* box, void (CTeamPlaySettings::*set)(bool)) {
        connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
            if (settings_ && !filling_) (settings_->*set)(on);
            UpdateEnabling();
        });
    };
    onCheck(gameResults_, &CTeamPlaySettings::SetGameResults);
    onCheck(scoreboard_, &CTeamPlaySettings::SetScoreboard);
    onCheck(cap_, &CTeamPlaySettings::SetCap);
    onCheck(individual_, &CTeamPlaySettings::SetIndividualResults);
    onCheck(save_, &CTeamPlaySettings::SetSave);
    onCheck(saveFrequent_, &CTeamPlaySettings::SetSaveFrequent);
    // The target path is stored on every keystroke.
    connect(target_->Edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (settings_ && !filling_) settings_->SetTargetFile(W(text));
    });
    // A cancelled dialog returns an empty name, which leaves the current path untouched.
    connect(target_, &CSK2EditBrowseCtrl::BrowseRequested, this, [this] {
        const QString chosen = QFileDialog::getSaveFileName(this, Tr(L"Valitse kohdetiedosto..."), target_->Text());
        if (!chosen.isEmpty()) target_->SetText(chosen);
    });
    // Only html_ is connected. Choosing ODS unchecks html_ through the button group, and that
    // stores kOds.
    connect(html_, &QRadioButton::toggled, this, [this](bool on) {
        if (settings_ && !filling_) settings_->SetSaveFileType(on ? CTeamPlaySettings::kHtml : CTeamPlaySettings::kOds);
    });
    auto* types = new QButtonGroup(this);
    types->addButton(html_);
    types->addButton(ods_);
    UpdateEnabling();
}

void CTPSaveInfoPage::SetSettings(CTeamPlaySettings* settings) {
    settings_ = settings;
    FillFromSettings();
}

// Both radios are set from the stored type. A type that equals neither constant leaves both
// unchecked.
void CTPSaveInfoPage::FillFromSettings() {
    if (!settings_) return;
    filling_ = true;
    gameResults_->setChecked(settings_->GetGameResults());
    scoreboard_->setChecked(settings_->GetScoreboard());
    cap_->setChecked(settings_->GetCap());
    individual_->setChecked(settings_->GetIndividualResults());
    save_->setChecked(settings_->GetSave());
    saveFrequent_->setChecked(settings_->GetSaveFrequent());
    target_->SetText(Q(settings_->GetTargetFile()));
    html_->setChecked(settings_->GetSaveFileType() == CTeamPlaySettings::kHtml);
    ods_->setChecked(settings_->GetSaveFileType() == CTeamPlaySettings::kOds);
    filling_ = false;
    UpdateEnabling();
}

// Individual results depend on game results. The frequent-save box, the target label and field,
// and the file type group all follow the save-to-disk box.
void CTPSaveInfoPage::UpdateEnabling() {
    individual_->setEnabled(gameResults_->isChecked());
    const bool save = save_->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(saveFrequent_), targetLabel_, static_cast<QWidget*>(target_),
                             static_cast<QWidget*>(typeGroup_)})
        control->setEnabled(save);
}

// ---- screenshots ----

CTPScreenShotPage::CTPScreenShotPage(QWidget* parent)
    : CSK2PropertyPage(parent),
      take_(WithId(new QCheckBox, 1148, L"Ota kuvankaappaus pelin tuloksista automaattisesti")),
      delayLabel_(new CTranslatedLabel(L"Viive ennen kaappauksen ottamista (sek): ")),
      delay_(new CRuleSpinBox(0, 10, 2, ScreenShotDelayEntry)),
      group_(WithId(new QGroupBox, 1154, L"Kuvankaappauksen asetukset : ")),
      controls_(new CAppScreenShotSubPage) {
    // Named by id with no text. Two digits are enough for the 0 to 10 second range.
    delay_->setObjectName(QStringLiteral("1152"));
    delay_->SetMaxLength(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(take_);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(delayLabel_);
    delayRow->addWidget(delay_);
    delayRow->addStretch(1);
    layout->addLayout(delayRow);
    auto* groupLayout = new QVBoxLayout(group_);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->addWidget(controls_);
    layout->addWidget(group_, 1);
    // Toggling also refreshes enabling, because the delay and every capture control depend on this
    // box.
    connect(take_, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_ && !filling_) settings_->SetTakeScreenShot(on);
        UpdateEnabling();
    });
    connect(delay_, &QSpinBox::valueChanged, this, [this](int value) {
        if (settings_ && !filling_) settings_->GetScreenShot().SetDelay(static_cast<unsigned>(value));
    });
    UpdateEnabling();
}

// The embedded sub-page is pointed at the settings' screenshot object, or at null when there are
// no settings, before the widgets are filled.
void CTPScreenShotPage::SetSettings(CTeamPlaySettings* settings) {
    settings_ = settings;
    controls_->SetScreenShot(settings ? &settings->GetScreenShot() : nullptr);
    FillFromSettings();
}

// The sub-page fills inside the same filling_ window, and the delay is read from the screenshot
// sub-settings.
void CTPScreenShotPage::FillFromSettings() {
    if (!settings_) return;
    filling_ = true;
    take_->setChecked(settings_->GetTakeScreenShot());
    delay_->setValue(static_cast<int>(settings_->GetScreenShot().GetDelay()));
    controls_->FillFromSettings();
    filling_ = false;
    UpdateEnabling();
}

void CTPScreenShotPage::ApplyTexts() {
    CSK2PropertyPage::ApplyTexts();
    ApplyTranslatedLabels(this);
    controls_->ApplyTexts();
}

// The capture controls are disabled both through their group and through the sub-page's own
// switch.
void CTPScreenShotPage::UpdateEnabling() {
    const bool take = take_->isChecked();
    delayLabel_->setEnabled(take);
    delay_->setEnabled(take);
    group_->setEnabled(take);
    controls_->SetControlsEnabled(take);
}

// ---- upload to the server (dialog 107) ----

CTPServerInfoPage::CTPServerInfoPage(QWidget* parent)
    : CSK2PropertyPage(parent),
      upload_(WithId(new QCheckBox, 1155, L"Lataa tulokset palvelimelle")),
      uploadFrequent_(WithId(new QCheckBox, 1156, L"Lataa jokaisen pelin jälkeen")),
      host_(new QLineEdit),
      port_(new CRuleSpinBox(1, 65535, 21, PortEntry)),
      user_(new QLineEdit),
      password_(new QLineEdit),
      folder_(new QLineEdit),
      fileName_(new QLineEdit),
      timeout_(new CRuleSpinBox(1, 60, 5, TimeoutEntry)),
      html_(WithId(new QRadioButton, 1233, L"Nettisivu (HTML)")),
      ods_(WithId(new QRadioButton, 1234, L"Laskentataulukko (ODS)")),
      test_(WithId(new QPushButton, 1171, L"Testaa yhteys")),
      security_(new QComboBox),
      certificate_(new CSK2EditBrowseCtrl) {
    // Value fields get their ids as object names without texts, so a language switch does not
    // overwrite what the user typed. The security and certificate fields get plain names.
    host_->setObjectName(QStringLiteral("1159"));
    security_->setObjectName(QStringLiteral("security"));
    certificate_->setObjectName(QStringLiteral("trustedcertificate"));
    certificate_->SetMode(CSK2EditBrowseCtrl::Mode::Custom);
    port_->setObjectName(QStringLiteral("1161"));
    user_->setObjectName(QStringLiteral("1166"));
    password_->setObjectName(QStringLiteral("1168"));
    folder_->setObjectName(QStringLiteral("1164"));
    fileName_->setObjectName(QStringLiteral("1170"));
    timeout_->setObjectName(QStringLiteral("1210"));
    password_->setEchoMode(QLineEdit::Password);
    port_->setMaximumWidth(120);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(upload_);
    layout->addWidget(uploadFrequent_);
    auto* serverGroup = WithId(new QGroupBox, 1157, L"FTP - Palvelimen tiedot : ");
    auto* grid = new QGridLayout(serverGroup);
    int row = 0;
    // row is captured by reference, so each call fills the next grid row with a right-aligned
    // label and its field.
    auto addRow = [&](unsigned labelId, const wchar_t* text, QWidget* field) {
        grid->addWidget(Label(labelId, text, 0x84), row, 0);
        grid->addWidget(field, row++, 1);
    };
    addRow(1158, L"Palvelimen osoite : ", host_);
    addRow(1160, L"Portti : ", port_);
    addRow(1165, L"Käyttäjätunnus : ", user_);
    addRow(1167, L"Salasana : ", password_);
    addRow(1163, L"Hakemisto palvelimella : ", folder_);
    addRow(1169, L"Tiedoston nimi : ", fileName_);
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(timeout_);
    timeoutRow->addWidget(Label(1172, L"sek", 0x81));
    timeoutRow->addStretch(1);
    grid->addWidget(Label(1173, L"Yhdistämisen aikaraja : ", 0x84), row, 0);
    grid->addLayout(timeoutRow, row++, 1);
    // Works like addRow, but the label has no id and is translated by its text.
    auto addTranslatedRow = [&](const wchar_t* text, QWidget* field) {
        auto* label = new CTranslatedLabel(text);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    };
    addTranslatedRow(L"Yhteyden suojaus : ", security_);
    addTranslatedRow(L"Luotettu varmenne : ", certificate_);
    layout->addWidget(serverGroup);
    auto* typeGroup = WithId(new QGroupBox, 1232, L"Tiedostotyyppi : ");
    auto* typeLayout = new QVBoxLayout(typeGroup);
    typeLayout->addWidget(html_);
    typeLayout->addWidget(ods_);
    layout->addWidget(typeGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(test_);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // Makes the two upload file-type radios exclusive, independently of the saving page's pair.
    auto* types = new QButtonGroup(this);
    types->addButton(html_);
    types->addButton(ods_);

    // Only the upload switch refreshes enabling, because it gates every other control on the page.
    connect(upload_, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_ && !filling_) settings_->SetUpload(on);
        UpdateEnabling();
    });
    connect(uploadFrequent_, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_ && !filling_) settings_->SetUploadFrequent(on);
    });
    // Writes the edited text into the server sub-settings on every keystroke, through the given
    // setter.
    auto onText = [this](QLineEdit* edit, void (CServerSettings::*set)(const std::wstring&)) {
        connect(edit, &QLineEdit::textChanged, this, [this, set](const QString& text) {
            if (settings_ && !filling_) (settings_->GetServer().*set)(W(text));
        });
    };
    onText(host_, &CServerSettings::SetHost);
    // A second handler on the host re-checks the SFTP prefix, which decides whether security and
    // certificate apply.
    connect(host_, &QLineEdit::textChanged, this, [this] { UpdateEnabling(); });
    // Index -1 appears while the combo is cleared and is never stored. The index is cast straight
    // to FtpSecurity, which relies on kSecurityChoices following the enum's order.
    connect(security_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (settings_ && !filling_ && index >= 0) settings_->GetServer().SetSecurity(static_cast<FtpSecurity>(index));
        UpdateEnabling();
    });
    connect(certificate_->Edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (settings_ && !filling_) settings_->GetServer().SetTrustedCertificateFile(W(text));
    });
    // Like the target browse, a cancelled dialog leaves the current certificate path untouched.
    connect(certificate_, &CSK2EditBrowseCtrl::BrowseRequested, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, Tr(L"Valitse luotettu varmenne..."),
                                                            certificate_->Text(),
                                                            Tr(L"Varmenteet (*.pem *.crt *.cer);;Kaikki tiedostot (*)"));
        if (!chosen.isEmpty()) certificate_->SetText(chosen);
    });
    onText(user_, &CServerSettings::SetUser);
    onText(password_, &CServerSettings::SetPassword);
    onText(folder_, &CServerSettings::SetServerFolder);
    onText(fileName_, &CServerSettings::SetFileName);
    connect(port_, &QSpinBox::valueChanged, this, [this](int value) {
        if (settings_ && !filling_) settings_->GetServer().SetPort(static_cast<unsigned>(value));
    });
    connect(timeout_, &QSpinBox::valueChanged, this, [this](int value) {
        if (settings_ && !filling_) settings_->GetServer().SetTimeout(static_cast<unsigned>(value));
    });
    connect(html_, &QRadioButton::toggled, this, [this](bool on) {
        if (settings_ && !filling_) settings_->SetUploadFileType(on ? CTeamPlaySettings::kHtml : CTeamPlaySettings::kOds);
    });
    connect(test_, &QPushButton::clicked, this, &CTPServerInfoPage::TestConnection);
    FillSecurityChoices();
    UpdateEnabling();
}

// Refilling the translated choices keeps the selected index. filling_ keeps clear() and the
// re-selection from writing to the settings, and the earlier flag is restored rather than cleared,
// so a call made during a fill leaves it set.
void CTPServerInfoPage::FillSecurityChoices() {
    const bool wasFilling = filling_;
    filling_ = true;
    const int selected = std::max(0, security_->currentIndex());
    security_->clear();
    for (const wchar_t* text : kSecurityChoices) security_->addItem(Tr(text));
    security_->setCurrentIndex(selected);
    filling_ = wasFilling;
}

// The security choices are rebuilt because they are translated items, not labelled controls.
void CTPServerInfoPage::ApplyTexts() {
    CSK2PropertyPage::ApplyTexts();
    ApplyTranslatedLabels(this);
    FillSecurityChoices();
}

// alive_ is cleared first, so a test thread that finishes now skips posting its result to this
// page. The join then waits for the thread before the page goes away.
CTPServerInfoPage::~CTPServerInfoPage() {
    *alive_ = false;
    // The test ends within its time-out (20 seconds at most); the FTP library must not be shut
    // down under it.
    if (testThread_.joinable()) testThread_.join();
}

void CTPServerInfoPage::SetSettings(CTeamPlaySettings* settings) {
    settings_ = settings;
    FillFromSettings();
}

// The security index comes from the enum value, matching the order of kSecurityChoices.
void CTPServerInfoPage::FillFromSettings() {
    if (!settings_) return;
    filling_ = true;
    const CServerSettings& server = settings_->GetServer();
    upload_->setChecked(settings_->GetUpload());
    uploadFrequent_->setChecked(settings_->GetUploadFrequent());
    host_->setText(Q(server.GetHost()));
    port_->setValue(static_cast<int>(server.GetPort()));
    user_->setText(Q(server.GetUser()));
    password_->setText(Q(server.GetPassword()));
    folder_->setText(Q(server.GetServerFolder()));
    fileName_->setText(Q(server.GetFileName()));
    timeout_->setValue(static_cast<int>(server.GetTimeout()));
    security_->setCurrentIndex(static_cast<int>(server.GetSecurity()));
    certificate_->SetText(Q(server.GetTrustedCertificateFile()));
    html_->setChecked(settings_->GetUploadFileType() == CTeamPlaySettings::kHtml);
    ods_->setChecked(settings_->GetUploadFileType() == CTeamPlaySettings::kOds);
    filling_ = false;
    UpdateEnabling();
}

void CTPServerInfoPage::UpdateEnabling() {
    const bool upload = upload_->isChecked();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != upload_) child->setEnabled(upload);
    // The test needs the FTP library, whatever the upload switch says.
    test_->setEnabled(upload && GetFtpLibraryStartupResult() == 0);
    // SFTP is always encrypted and checks a host key, not a certificate; plain FTP checks nothing.
    const bool ftp = !IsSftpHost(host_->text());
    security_->setEnabled(upload && ftp);
    certificate_->setEnabled(upload && ftp && security_->currentIndex() != static_cast<int>(FtpSecurity::Plain));
}

// Starts from a copy of the stored server settings, so fields without a widget keep their values,
// then takes each value from the widgets. The host and file name are trimmed, the port and
// time-out are parsed by the entry rules, and settings_ itself is not changed.
CServerSettings CTPServerInfoPage::TestSettings() const {
    CServerSettings test;
    if (settings_) test.CopyFrom(settings_->GetServer());
    test.SetHost(Trim(W(host_->text())));
    test.SetPort(PortEntry(W(port_->text())));
    test.SetUser(W(user_->text()));
    test.SetPassword(W(password_->text()));
    test.SetServerFolder(W(folder_->text()));
    test.SetFileName(Trim(W(fileName_->text())));
    test.SetTimeout(TimeoutEntry(W(timeout_->text())));
    test.SetSecurity(static_cast<FtpSecurity>(std::max(0, security_->currentIndex())));
    test.SetTrustedCertificateFile(W(certificate_->Text()));
    return test;
}

namespace {
// Collects what the test says on its thread; the window shows it afterwards.
class CCollectedTestMessages : public IFtpTestReporter {
public:
    // Messages are kept in the order they are reported, so FinishTest shows them in that order.
    void ShowError(const std::wstring& text) override { messages.emplace_back(MessageKind::Error, text); }
    void ShowInformation(const std::wstring& text) override { messages.emplace_back(MessageKind::Information, text); }
    void ShowWarning(const std::wstring& text) override { messages.emplace_back(MessageKind::Warning, text); }
    std::vector<std::pair<MessageKind, std::wstring>> messages;
};
}  // namespace

// Only one test runs at a time. A finished thread is joined before a new one starts. The thread
// works on its own copy of the settings and never reads widgets or settings_. Its result is posted
// to the application object with a queued call, so FinishTest runs on the GUI thread, and only if
// both the alive flag and the page pointer still hold.
void CTPServerInfoPage::TestConnection() {
    if (testRunning_) {
        ShowMessage(this, MessageKind::Information, Tr(L"Yhteyden testaus on jo käynnissä") + QStringLiteral("."));
        return;
    }
    if (testThread_.joinable()) testThread_.join();
    testRunning_ = true;
    CAppLog::GetInstance().Print(L"FTP connection test started\n");
    auto settings = std::make_shared<CServerSettings>();
    settings->CopyFrom(TestSettings());
    QPointer<CTPServerInfoPage> page(this);
    testThread_ = std::thread([settings, page, alive = alive_] {
        CCollectedTestMessages reporter;
        const bool success = norvalo::TestConnection(*settings, reporter);
        // A page destroyed during the test gets nothing posted.
        if (!*alive) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [page, alive, success, messages = std::move(reporter.messages)] {
                if (*alive && page) page->FinishTest(success, messages);
            },
            Qt::QueuedConnection);
    });
}

// The running flag is cleared before any message box opens, so a new test can be started
// afterwards. The messages are shown, then TestFinished reports the outcome.
void CTPServerInfoPage::FinishTest(bool success, const std::vector<std::pair<MessageKind, std::wstring>>& messages) {
    testRunning_ = false;
    for (const auto& [kind, text] : messages) ShowMessage(this, kind, Q(text));
    emit TestFinished(success);
}

// ---- the live page ----

CTPLivePage::CTPLivePage(QWidget* parent)
    : CSK2PropertyPage(parent),
      serve_(new QCheckBox),
      port_(new CRuleSpinBox(0, static_cast<int>(CLivePageSettings::kMaxPort),
                             static_cast<int>(CLivePageSettings::kDefaultPort), LivePortEntry)),
      address_(new QLineEdit),
      group_(new QGroupBox) {
    // These widgets have plain object names and no id texts; ApplyTexts sets their texts directly.
    serve_->setObjectName(QStringLiteral("liveserve"));
    port_->setObjectName(QStringLiteral("liveport"));
    address_->setObjectName(QStringLiteral("liveaddress"));
    port_->setMaximumWidth(120);
    // An empty address field shows the loopback address as its placeholder.
    address_->setPlaceholderText(Q(CLivePageSettings::kLoopbackAddress));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(serve_);
    auto* grid = new QGridLayout(group_);
    int row = 0;
    // Each call takes two grid rows: the label with its field, then the hint wrapped beneath the
    // field.
    auto addRow = [&](const wchar_t* label, QWidget* field, const wchar_t* hint) {
        auto* name = new CTranslatedLabel(label);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(name, row, 0);
        grid->addWidget(field, row++, 1);
        auto* help = new CTranslatedLabel(hint);
        help->setWordWrap(true);
        grid->addWidget(help, row++, 1);
    };
    addRow(L"Portti : ", port_, L"0 = mikä tahansa vapaa portti");
    addRow(L"Osoite : ", address_,
           L"Tyhjä tai 127.0.0.1: vain tämä tietokone. 0.0.0.0: myös lähiverkon muut koneet; "
           L"sivun osoitteeseen tulee tällöin joka käynnistyksellä uusi tunniste");
    layout->addWidget(group_);
    auto* note = new CTranslatedLabel(L"Sivun osoite näkyy tiimipeli-ikkunan alareunassa tiimipelin ollessa käynnissä");
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);

    // Enabling follows the box even without settings. LivePageChanged is emitted only for a stored
    // user change.
    connect(serve_, &QCheckBox::toggled, this, [this](bool on) {
        UpdateEnabling();
        if (!settings_ || filling_) return;
        settings_->GetLivePage().SetServe(on);
        emit LivePageChanged();
    });
    connect(port_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!settings_ || filling_) return;
        settings_->GetLivePage().SetPort(static_cast<unsigned>(value));
        emit LivePageChanged();
    });
    // The address counts once it is typed out, not at every letter.
    connect(address_, &QLineEdit::editingFinished, this, [this] {
        // The new address is stored, and a change is reported only when the stored address differs
        // from before, so leaving the field unchanged emits nothing.
        if (!settings_ || filling_) return;
        const std::wstring before = settings_->GetLivePage().GetAddress();
        settings_->GetLivePage().SetAddress(W(address_->text()));
        if (settings_->GetLivePage().GetAddress() != before) emit LivePageChanged();
    });
    // Called here because these controls get no text from any id.
    ApplyTexts();
    UpdateEnabling();
}

void CTPLivePage::SetSettings(CTeamPlaySettings* settings) {
    settings_ = settings;
    FillFromSettings();
}

void CTPLivePage::FillFromSettings() {
    if (!settings_) return;
    filling_ = true;
    const CLivePageSettings& page = settings_->GetLivePage();
    serve_->setChecked(page.GetServe());
    port_->setValue(static_cast<int>(page.GetPort()));
    address_->setText(Q(page.GetAddress()));
    filling_ = false;
    UpdateEnabling();
}

// The base pass handles id texts, the two id-less controls are set directly, and the translated
// labels follow.
void CTPLivePage::ApplyTexts() {
    CSK2PropertyPage::ApplyTexts();
    serve_->setText(Tr(L"Näytä tiimipelin tilanne live-sivuna (esimerkiksi striimin selainlähteelle)"));
    group_->setTitle(Tr(L"Live-sivun osoite : "));
    ApplyTranslatedLabels(this);
}

// The port and address group is usable only while serving is switched on.
void CTPLivePage::UpdateEnabling() {
    group_->setEnabled(serve_->isChecked());
}

// ---- the sheet ----

CTPAdvancedSettingsSheet::CTPAdvancedSettingsSheet(QWidget* parent)
    : CSK2PropertySheetBase(parent),
      start_(new CTPStartSettingsDlg),
      saveInfo_(new CTPSaveInfoPage),
      screenShot_(new CTPScreenShotPage),
      server_(new CTPServerInfoPage),
      live_(new CTPLivePage) {
    // Pages are added in this order, each with its title and a number passed to AddPage.
    AddPage(start_, L"Yleiset asetukset", 32796);
    AddPage(saveInfo_, L"Tulosten tallennus", 32775);
    AddPage(screenShot_, L"Kuvankaappaukset", 128);
    AddPage(server_, L"Lataus palvelimelle", 32793);
    AddPage(live_, L"Live-sivu", 481);
}

// Every page receives the same settings pointer and writes into it directly. A change made on one
// page appears in another page's widgets only when that page fills again.
void CTPAdvancedSettingsSheet::SetSettings(CTeamPlaySettings* settings) {
    start_->SetSettings(settings);
    saveInfo_->SetSettings(settings);
    screenShot_->SetSettings(settings);
    server_->SetSettings(settings);
    live_->SetSettings(settings);
}

}  // namespace norvalo
