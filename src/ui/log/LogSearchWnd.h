#pragma once
// The log browser's filter pane: ten labelled lists in two rows of five under a collapsible header,
// with buttons that clear and apply the filters.
#include <QWidget>

#include <array>

#include "log/view/LogFilter.h"

class QComboBox;
class QGridLayout;
class QToolButton;

namespace norvalo {

class CMinMaxHeader;
class CParseThread;
class CSK2Static;

class CLogSearchWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFilterCount = 10;
    explicit CLogSearchWnd(QWidget* parent = nullptr);

    // Refills the lists from a finished run (players, species and lakes), or empties those for none;
    // a choice that is still offered stays chosen.
    void Fill(CParseThread* run);
    CLogFilter Filter() const;
    void ClearFilters();
    void ApplyTexts();
    QComboBox* List(int position) const { return lists_[static_cast<size_t>(position)]; }
    CSK2Static* Label(int position) const { return labels_[static_cast<size_t>(position)]; }
    QToolButton* ClearButton() const { return clearButton_; }
    QToolButton* ApplyButton() const { return applyButton_; }

signals:
    // A choice was made (or the player field confirmed): the tree applies the filters.
    void FiltersChanged();
    void ClearRequested();

private:
    void FillFixedLists();
    void FillList(int position, const QStringList& texts, const QList<int>& values);
    void FitDropDown(QComboBox* list);

    CMinMaxHeader* header_;
    QWidget* body_;
    QToolButton* clearButton_;
    QToolButton* applyButton_;
    std::array<CSK2Static*, kFilterCount> labels_{};
    std::array<QComboBox*, kFilterCount> lists_{};
    CParseThread* run_ = nullptr;
};

}  // namespace norvalo
