#pragma once
// The competition window (results and, for the selected player, the catch by species) and the
// information box of the log tree pane (the competition's settings).
#include <QSplitter>
#include <QTreeWidget>
#include <QWidget>

#include <vector>

namespace norvalo {

class CCompetition;
class CLogResult;
class CMinMaxHeader;
class CSK2Static;

// A results or species list: report rows 23 pixels high, equal column widths.
class CCompetitionListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CCompetitionListView(QWidget* parent = nullptr);
    // Every column gets the same width (after each resize).
    void EqualiseColumns();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class CCompetitionWnd : public QWidget {
    Q_OBJECT
public:
    explicit CCompetitionWnd(QWidget* parent = nullptr);
    ~CCompetitionWnd() override;

    void SetCompetition(const CCompetition* competition);
    const CCompetition* Competition() const { return competition_; }
    // Takes the column headers again through the translator.
    void ApplyTexts();

    CCompetitionListView* Results() const { return results_; }
    CCompetitionListView* Species() const { return species_; }
    CMinMaxHeader* TeamPlayStrip() const { return strip_; }
    const CLogResult* ListedResult() const { return listedResult_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnResultSelected();
    void FillSpecies(const CLogResult* result);
    void RestyleRows();

    QSplitter* splitter_;
    CMinMaxHeader* strip_;
    CCompetitionListView* results_;
    CCompetitionListView* species_;
    const CCompetition* competition_ = nullptr;
    const CLogResult* listedResult_ = nullptr;
};

class CCompetitionInfoCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CCompetitionInfoCtrl(QWidget* parent = nullptr);
    void SetCompetition(const CCompetition* competition);
    // Labels by id, the title, the label column and the values again.
    void ApplyTexts();
    bool IsCollapsed() const;
    CMinMaxHeader* Header() const { return header_; }
    CSK2Static* Value(int row) const { return values_[static_cast<size_t>(row)]; }
    CSK2Static* Label(int row) const { return labels_[static_cast<size_t>(row)]; }

signals:
    void CollapseToggled(bool collapsed);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void LayOut();
    QRect PictureRect() const;

    CMinMaxHeader* header_;
    std::vector<CSK2Static*> labels_;
    std::vector<CSK2Static*> values_;
    int labelWidth_ = 0;
    const CCompetition* competition_ = nullptr;
};

}  // namespace norvalo
