/*
 * Builds the log browser's filter pane and turns its choices into a log filter. The constructor
 * lays out ten labelled combo lists in a grid, each starting with an empty item that stands for
 * "any". Fill stores the parse run and refills the lists: players, fish titles and lakes come from
 * that run, while the other lists hold fixed enumerations or lengths. Filter reads the current
 * choices into a CLogFilter. ApplyTexts refills the lists, so translated names follow the language
 * while the chosen items stay chosen.
 */
#include "ui/log/LogSearchWnd.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Translator.h"
#include "log/model/LogRecords.h"
#include "log/parse/ParseThread.h"
#include "ui/controls/SharedControls.h"
#include "ui/controls/WindowTexts.h"
#include "ui/main/CommandIds.h"
#include "ui/main/StatusTexts.h"

namespace norvalo {

namespace {

// Each slot holds a label's control id, its list's control id and the built-in label text, which
// Tr translates when the pane is built.
struct FilterSlot {
    unsigned labelId;
    unsigned listId;
    const wchar_t* label;
};

// In the order of the pane: two rows of five.
constexpr FilterSlot kSlots[CLogSearchWnd::kFilterCount] = {
    {1031, 1041, L"Pelaaja:"}, {1032, 1042, L"Kala:"},  {1033, 1043, L"Peli:"},
    {1034, 1044, L"Järvi:"},   {1036, 1045, L"Vuorokauden aika:"}, {1037, 1046, L"Kesto:"},
    {1035, 1047, L"Taso:"},    {1038, 1048, L"Tyyppi:"}, {1039, 1049, L"Jää:"},
    {1040, 1050, L"Vuodenaika:"}};

// Indexes into kSlots, labels_ and lists_, so it must follow kSlots' order: kTimeOfDay is 4, the
// slot labelled "Vuorokauden aika:".
enum Position { kPlayer, kFish, kGame, kLake, kTimeOfDay, kLength, kLevel, kType, kIce, kSeason };

// Lists the enum values 0 to count-1, each with its translated display name and the value itself
// as item data, so the caller's count decides how many values are offered.
template <typename Enum>
void AddNames(QStringList& texts, QList<int>& values, int count) {
    for (int value = 0; value < count; ++value) {
        texts << Tr(DisplayName(static_cast<Enum>(value)));
        values << value;
    }
}

// Index 0 (the empty item) and -1 (no item) both mean the filter is unset; any other item gives
// its data cast back to the enum.
template <typename Enum>
std::optional<Enum> ChosenValue(const QComboBox* list) {
    if (list->currentIndex() <= 0) return std::nullopt;
    return static_cast<Enum>(list->currentData().toInt());
}

}  // namespace

CLogSearchWnd::CLogSearchWnd(QWidget* parent)
    : QWidget(parent), header_(new CMinMaxHeader), body_(new QWidget), clearButton_(new QToolButton),
      applyButton_(new QToolButton) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(header_, 1);
    clearButton_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    applyButton_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    clearButton_->setAutoRaise(true);
    applyButton_->setAutoRaise(true);
    top->addWidget(clearButton_);
    top->addWidget(applyButton_);
    layout->addLayout(top);
    layout->addWidget(body_);

    auto* grid = new QGridLayout(body_);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // A position p puts its label at row (p / 5) * 2 and its list one row below, in column p % 5:
    // kType (7) has its label at row 2 and its list at row 3, column 2.
    for (int position = 0; position < kFilterCount; ++position) {
        auto* label = new CSK2Static(body_, 0x81);
        label->SetTransparent(true);
        SetControlId(label, kSlots[position].labelId, Tr(kSlots[position].label));
        auto* list = new QComboBox(body_);
        list->setProperty("norvaloListId", kSlots[position].listId);
        list->setMaxVisibleItems(15);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(8);
        labels_[static_cast<size_t>(position)] = label;
        lists_[static_cast<size_t>(position)] = list;
        const int row = (position / 5) * 2;
        const int column = position % 5;
        grid->addWidget(label, row, column);
        grid->addWidget(list, row + 1, column);
        // The player list is editable so that any text can be typed; NoInsert keeps typed text out
        // of the items, and Return applies it like a choice.
        if (position == kPlayer) {
            list->setEditable(true);
            list->setInsertPolicy(QComboBox::NoInsert);
            connect(list->lineEdit(), &QLineEdit::returnPressed, this, &CLogSearchWnd::FiltersChanged);
        }
        // activated is emitted only for a user's choice, so the programmatic changes in FillList
        // and ClearFilters do not trigger filtering.
        connect(list, &QComboBox::activated, this, &CLogSearchWnd::FiltersChanged);
    }
    // A header state of 1 hides the list grid; any other state shows it.
    connect(header_, &CMinMaxHeader::Toggled, this, [this](int state) { body_->setVisible(state != 1); });
    connect(clearButton_, &QToolButton::clicked, this, &CLogSearchWnd::ClearRequested);
    connect(applyButton_, &QToolButton::clicked, this, &CLogSearchWnd::FiltersChanged);
    ApplyTexts();
}

// The choice is saved before the list is cleared and restored afterwards, and the QSignalBlocker
// keeps the rebuild silent. The empty first item carries -1 as its data.
void CLogSearchWnd::FillList(int position, const QStringList& texts, const QList<int>& values) {
    QComboBox* list = lists_[static_cast<size_t>(position)];
    const QString chosen = list->currentIndex() > 0 ? list->currentText() : QString();
    const QVariant chosenValue = list->currentIndex() > 0 ? list->currentData() : QVariant();
    const QString typed = position == kPlayer ? list->currentText() : QString();
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItem(QString(), -1);
    // With no values given (players, fishes, lakes), each item's data is its own index.
    for (int i = 0; i < texts.size(); ++i) list->addItem(texts[i], values.value(i, i));
    // The editable player list selects no item and gets back the typed text, so a partial name
    // survives a refill even if it matches no player.
    if (position == kPlayer) {
        list->setCurrentIndex(-1);
        list->setEditText(typed);
    } else {
        // Fixed lists keep their choice by value (its text changes with the language).
        const int found = chosen.isEmpty() ? 0 : values.isEmpty() ? list->findText(chosen) : list->findData(chosenValue);
        list->setCurrentIndex(std::max(0, found));
    }
    FitDropDown(list);
}

// The popup is made wide enough for the widest item plus a scroll bar and 16 pixels of room, while
// the closed list keeps its narrow minimum of eight characters.
void CLogSearchWnd::FitDropDown(QComboBox* list) {
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->itemText(i)));
    list->view()->setMinimumWidth(widest + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16);
}

void CLogSearchWnd::FillFixedLists() {
    QStringList texts;
    QList<int> values;
    AddNames<CompetitionType>(texts, values, 26);
    FillList(kGame, texts, values);
    texts.clear(), values.clear();
    AddNames<TimeOfDay>(texts, values, 4);
    FillList(kTimeOfDay, texts, values);
    texts.clear(), values.clear();
    // Length items carry their minute count as data, and Filter reads that number back.
    for (int minutes : LengthFilterMinutes()) {
        texts << Q(LengthFilterText(minutes));
        values << minutes;
    }
    FillList(kLength, texts, values);
    texts.clear(), values.clear();
    AddNames<Difficulty>(texts, values, 3);
    FillList(kLevel, texts, values);
    texts.clear(), values.clear();
    AddNames<GameType>(texts, values, 5);
    FillList(kType, texts, values);
    texts.clear(), values.clear();
    AddNames<IceType>(texts, values, 2);
    FillList(kIce, texts, values);
    texts.clear(), values.clear();
    AddNames<Season>(texts, values, 3);
    FillList(kSeason, texts, values);
}

// The run is kept so that ApplyTexts can refill the lists later. With a null run, the three name
// lists keep only their empty item, but the fixed lists are filled all the same.
void CLogSearchWnd::Fill(CParseThread* run) {
    run_ = run;
    QStringList players, fishes, lakes;
    if (run) {
        for (const CPlayer* player : run->Players().Players()) players << Q(player->name);
        for (const CFish* fish : run->Fishes().Entries()) fishes << Q(TranslateText(fish->title));
        for (const std::wstring& lake : LakeFilterNames(run->Lakes())) lakes << Q(lake);
    }
    FillList(kPlayer, players, {});
    FillList(kFish, fishes, {});
    FillList(kLake, lakes, {});
    FillFixedLists();
}

// The player text is taken as it stands, even when empty. Every other field is set only when an
// item past the empty one is chosen.
CLogFilter CLogSearchWnd::Filter() const {
    CLogFilter filter;
    filter.playerText = W(lists_[kPlayer]->currentText());
    if (lists_[kFish]->currentIndex() > 0) filter.fishTitle = W(lists_[kFish]->currentText());
    if (lists_[kLake]->currentIndex() > 0) filter.lakeName = W(lists_[kLake]->currentText());
    filter.competitionType = ChosenValue<CompetitionType>(lists_[kGame]);
    filter.timeOfDay = ChosenValue<TimeOfDay>(lists_[kTimeOfDay]);
    if (lists_[kLength]->currentIndex() > 0) filter.minutes = lists_[kLength]->currentData().toInt();
    filter.difficulty = ChosenValue<Difficulty>(lists_[kLevel]);
    filter.gameType = ChosenValue<GameType>(lists_[kType]);
    filter.iceType = ChosenValue<IceType>(lists_[kIce]);
    filter.season = ChosenValue<Season>(lists_[kSeason]);
    return filter;
}

// Editable lists are emptied and the others go back to the empty item. Signals are blocked, so the
// caller must apply the filters itself.
void CLogSearchWnd::ClearFilters() {
    for (QComboBox* list : lists_) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(list->isEditable() ? -1 : 0);
        if (list->isEditable()) list->setEditText(QString());
    }
}

void CLogSearchWnd::ApplyTexts() {
    header_->SetTitle(Tr(L"Login hakuehdot:"));
    ApplyWindowTexts(this);
    clearButton_->setToolTip(Q(TranslateId(cmd::kClearFilters, BuiltInTextOf(cmd::kClearFilters))));
    applyButton_->setToolTip(Q(TranslateId(cmd::kApplyFilters, BuiltInTextOf(cmd::kApplyFilters))));
    // Refilling is what brings the translated enum names and fish titles into the lists.
    Fill(run_);
}

}  // namespace norvalo
