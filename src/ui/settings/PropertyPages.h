#pragma once
// The settings windows' sheet: an icon bar of page names on the left and the chosen page beside it.
// Pages edit settings in place; each one fills its controls from the settings and applies its texts
// again after a language switch.
#include <QWidget>

#include <vector>

class QFontMetrics;
class QListWidget;
class QStackedWidget;

namespace norvalo {

class CSK2PropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CSK2PropertyPage(QWidget* parent = nullptr);
    // Copies the settings into the controls and applies the enabling rules.
    virtual void FillFromSettings() {}
    // Window texts by control id, and texts the page builds itself.
    virtual void ApplyTexts();

protected:
    // A page shows the settings as they are now, whoever changed them meanwhile.
    void showEvent(QShowEvent* event) override;
};

class CSK2PropertySheetBase : public QWidget {
    Q_OBJECT
public:
    // `picture`: the resource whose icons the navigation bar shows (one per page, 48 pixels).
    explicit CSK2PropertySheetBase(QWidget* parent = nullptr);
    // `name` is Finnish; it goes through the translator.
    void AddPage(CSK2PropertyPage* page, const wchar_t* name, int picture);
    int PageCount() const;
    CSK2PropertyPage* Page(int index) const;
    void ShowPage(int index);
    int CurrentPage() const;
    QListWidget* NavigationBar() const { return bar_; }
    void ApplyTexts();
    void FillFromSettings();

private:
    static constexpr int kMinimumCellWidth = 104;
    static constexpr int kMinimumCellHeight = 84;
    void FitBarToTitles();
    // The height of a title wrapped between words in a cell of the navigation bar.
    static int TitleHeight(const QFontMetrics& metrics, const QString& title, int cellWidth);

    QListWidget* bar_;
    QStackedWidget* pages_;
    std::vector<const wchar_t*> names_;
};

}  // namespace norvalo
