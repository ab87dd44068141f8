// Every look of the View menu, read as a user reads it: the main window is built over a small evening
// and switched through the nine looks; in each, the texts of the key widgets must stand out from
// what they are drawn on, and the edges of empty check boxes, radio buttons and text fields must be
// seen. Colours are measured as contrast ratios of relative luminance (1 = no difference, 21 = black
// on white), from the palette and from the widgets as drawn.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <map>

#include "support/BrowserEvening.h"
#include "support/DesktopEvening.h"
#include "ui/controls/WindowTexts.h"
#include "ui/log/CompetitionWnd.h"
#include "ui/log/LogCtrl.h"
#include "ui/log/LogTreeModel.h"
#include "ui/main/Looks.h"
#include "ui/settings/SettingsDlg.h"

namespace norvalo {
namespace {

double Luminance(QColor colour) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of the area is painted in.
QColor Background(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xff000000u];
    return QColor::fromRgb(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

// The strongest difference from `against` of any pixel in the area: text strokes and edges show
// their own colour in their middle.
double StrongestContrast(const QImage& image, const QRect& area, QColor against) {
    double strongest = 1.0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, Contrast(QColor::fromRgb(image.pixel(x, y)), against));
    return strongest;
}

QImage Drawn(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The ring of pixels along a field's border, `width` deep.
double EdgeContrast(const QImage& image, int width, QColor against) {
    double strongest = 1.0;
    const QRect all = image.rect();
    for (const QRect& side : {QRect(0, 0, all.width(), width), QRect(0, all.height() - width, all.width(), width),
                              QRect(0, 0, width, all.height()), QRect(all.width() - width, 0, width, all.height())})
        strongest = std::max(strongest, StrongestContrast(image, side, against));
    return strongest;
}

constexpr double kTextContrast = 4.5;  // text and its background
// An empty box or field and what it sits on: the light looks draw their edges at about 1.6.
constexpr double kEdgeContrast = 1.5;

class LooksTest : public test::DesktopEvening {
protected:
    static std::string Evening() {
        test::PlaylogBuilder log;
        test::WriteBrowserEvening(log);
        return log.Text();
    }
    void ApplyLook(unsigned id) {
        frame_->OnCommand(id);
        QCoreApplication::processEvents();
    }
    void SelectCompetition(const QString& lake) {
        CLogTreeModel* model = frame_->LogPage()->Model();
        const auto found =
            model->match(model->index(0, 0), Qt::DisplayRole, lake, 1, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        frame_->LogPage()->TreePane()->Tree()->setCurrentIndex(found.front());
    }
    template <typename T>
    T* WithId(QWidget* root, unsigned id) {
        for (T* widget : root->findChildren<T*>())
            if (ControlId(widget) == id) return widget;
        return nullptr;
    }
};

const unsigned kLooks[] = {202, 203, 204, 205, 206, 207, 208, 209, 210};

TEST_F(LooksTest, ThePaletteOfEveryLookKeepsTextsApartFromTheirBackgrounds) {
    Open(Evening());
    struct Pair {
        const char* name;
        QPalette::ColorGroup group;
        QPalette::ColorRole text;
        QPalette::ColorRole background;
        double least;
    };
    const Pair pairs[] = {
        {"window text", QPalette::Active, QPalette::WindowText, QPalette::Window, kTextContrast},
        {"field text", QPalette::Active, QPalette::Text, QPalette::Base, kTextContrast},
        {"button text", QPalette::Active, QPalette::ButtonText, QPalette::Button, kTextContrast},
        {"tool tip", QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase, kTextContrast},
        {"selected text", QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, 3.0},
        {"hint on a page", QPalette::Active, QPalette::Link, QPalette::Base, 3.0},
        {"hint on the window", QPalette::Active, QPalette::Link, QPalette::Window, 3.0},
        {"placeholder", QPalette::Active, QPalette::PlaceholderText, QPalette::Base, 3.0},
    };
    for (unsigned look : kLooks) {
        ApplyLook(look);
        const QPalette palette = qApp->palette();
        for (const Pair& pair : pairs) {
            const double contrast =
                Contrast(palette.color(pair.group, pair.text), palette.color(pair.group, pair.background));
            EXPECT_GE(contrast, pair.least) << "look " << look << ", " << pair.name;
        }
    }
}

// Drawn as the user sees them: the settings page's hint, an unchecked check box and radio button,
// an empty text field and number field.
TEST_F(LooksTest, EmptyBoxesFieldsAndHintsAreSeenInEveryLook) {
    CMainFrame& frame = Open(Evening());
    frame.resize(1200, 800);
    frame.show();
    QWidget* settings = frame.SettingsPage();
    QLabel* hint = WithId<QLabel>(settings, 1065);
    ASSERT_NE(hint, nullptr);
    QCheckBox box;
    box.setText(QStringLiteral("Valinta"));
    QRadioButton radio;
    radio.setText(QStringLiteral("Valinta"));
    QLineEdit field;
    field.resize(120, 24);
    QSpinBox number;
    number.resize(120, 24);
    for (QWidget* widget : std::initializer_list<QWidget*>{&box, &radio, &field, &number}) widget->ensurePolished();

    for (unsigned look : kLooks) {
        SCOPED_TRACE(look);
        ApplyLook(look);
        const QImage hintImage = Drawn(hint);
        EXPECT_GE(StrongestContrast(hintImage, hintImage.rect(), Background(hintImage)), kTextContrast) << "hint";

        for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{&box, &radio}) {
            button->resize(button->sizeHint());
            QStyleOptionButton option;
            option.initFrom(button);
            const QStyle::SubElement element =
                button == &box ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
            const QRect indicator = button->style()->subElementRect(element, &option, button);
            const QImage image = Drawn(button);
            const QColor window = button->palette().color(QPalette::Window);
            const QColor base = button->palette().color(QPalette::Base);
            EXPECT_GE(StrongestContrast(image, indicator, window), kEdgeContrast)
                << (button == &box ? "check box" : "radio");
            EXPECT_GE(StrongestContrast(image, indicator, base), kEdgeContrast)
                << (button == &box ? "check box" : "radio");
        }
        for (QWidget* widget : std::initializer_list<QWidget*>{&field, &number}) {
            const QImage image = Drawn(widget);
            EXPECT_GE(EdgeContrast(image, 2, widget->palette().color(QPalette::Window)), kEdgeContrast)
                << (widget == &field ? "text field" : "number field");
            EXPECT_GE(EdgeContrast(image, 2, widget->palette().color(QPalette::Base)), kEdgeContrast)
                << (widget == &field ? "text field" : "number field");
        }
    }
}

// The results list colours its rows when it fills them: after a switch of look the rows of the
// competition on show must take the new look's colours, not keep the old ones.
TEST_F(LooksTest, TheResultsOnShowTakeTheColoursOfANewLook) {
    CMainFrame& frame = Open(Evening());
    SelectCompetition(QString::fromUtf8("Iso järvi"));
    CCompetitionWnd* window = frame.LogPage()->CompetitionWindow();
    ASSERT_EQ(window->Results()->topLevelItemCount(), 3);
    window->Results()->setCurrentItem(window->Results()->topLevelItem(0));
    ASSERT_GT(window->Species()->topLevelItemCount(), 0);
    for (unsigned look : {208u, 209u, 208u, 202u, 207u}) {
        SCOPED_TRACE(look);
        ApplyLook(look);
        for (QTreeWidget* list :
             {static_cast<QTreeWidget*>(window->Results()), static_cast<QTreeWidget*>(window->Species())}) {
            const QColor base = list->palette().color(QPalette::Base);
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                EXPECT_GE(Contrast(list->topLevelItem(row)->foreground(0).color(), base), 3.0)
                    << list->objectName().toStdString() << " row " << row;
        }
    }
}

}  // namespace
}  // namespace norvalo
