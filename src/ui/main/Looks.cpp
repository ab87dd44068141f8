/*
 * Builds the program's looks from a Qt style name and a palette, and applies them to the whole
 * application. LookOf maps a View-menu command id to a Look. Look 202 names the "Windows" style.
 * Look 208 pairs Fusion with the fixed DarkPalette. Look 204 keeps the style in use before any
 * look was applied, with that style's own palette. Every other id gets Fusion with a light palette
 * built by LightPalette from three colours. ApplyLook creates the named style, wraps it in
 * CDarkEdgesStyle for the dark look, and sets both style and palette on the application.
 */
#include "ui/main/Looks.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

#include "ui/main/CommandIds.h"

namespace norvalo {

namespace {

// Relative luminance, as contrast ratios are reckoned from it (0 black, 1 white).
double Luminance(const QColor& colour) {
    // Turns an 8-bit channel into linear light. Values up to 0.03928 scale by 1/12.92 and the rest
    // follow the 2.4 power curve, so 255 gives exactly 1 and 51 gives about 0.033.
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Green weighs most: pure green (0,255,0) gives 0.7152 and pure blue (0,0,255) only 0.0722, so
    // a blue highlight counts as fairly dark.
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

// Compares the contrast ratio against white, 1.05/(L+0.05), with the one against black,
// (L+0.05)/0.05. For the default highlight (51,153,255), L is about 0.307, so white gives about
// 2.9 and black about 7.1, and the answer is false. The two ratios meet near L = 0.179.
bool ReadsBetterInWhite(const QColor& background) {
    const double luminance = Luminance(background);
    return (1.0 + 0.05) / (luminance + 0.05) >= (luminance + 0.05) / 0.05;
}

// The QPalette(button, window) constructor derives the shading roles (Light, Dark, Mid and so on)
// from the button colour. The setColor calls after it override only the roles named. Every caller
// passes three colours, so Base stays white.
QPalette LightPalette(QColor window, QColor button, QColor highlight, QColor base = Qt::white) {
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Base, base);
    // Alternate rows are the window colour made 4% lighter, so they stay close to it in every
    // light look.
    palette.setColor(QPalette::AlternateBase, window.lighter(104));
    palette.setColor(QPalette::Highlight, highlight);
    // Selected text in white or black, whichever stands out more from the selection colour.
    palette.setColor(QPalette::HighlightedText, ReadsBetterInWhite(highlight) ? Qt::white : Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // Hints are drawn in the link colour; empty fields show their placeholder.
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::PlaceholderText, QColor(110, 110, 110));
    // Disabled texts use one grey in every role, whatever the look's window colour.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    return palette;
}

// Builds the single dark palette, with fixed colours. Light, Midlight, Mid and Dark are set
// explicitly, replacing the shades the constructor derives from the dark button colour.
QPalette DarkPalette() {
    const QColor window(45, 45, 48);
    QPalette palette(QColor(62, 62, 66), window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::AlternateBase, QColor(40, 40, 40));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::Button, QColor(62, 62, 66));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(0, 122, 204));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, QColor(80, 80, 84));
    palette.setColor(QPalette::Midlight, QColor(70, 70, 74));
    palette.setColor(QPalette::Mid, QColor(50, 50, 54));
    palette.setColor(QPalette::Dark, QColor(25, 25, 25));
    palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
    palette.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    // Pure blue cannot be read on the dark background: the hints take a light blue.
    palette.setColor(QPalette::Link, QColor(110, 160, 255));
    palette.setColor(QPalette::LinkVisited, QColor(190, 150, 255));
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    return palette;
}

// Fusion draws the edges of check boxes, radio buttons and text fields a shade darker than the
// window, which on a dark window leaves an unchecked box, an empty field and the window alike.
// In the dark look they get an edge of their own, half way between the window and its text.
class CDarkEdgesStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the base style, so the style made by QStyleFactory in
    // ApplyLook goes with this proxy.
    explicit CDarkEdgesStyle(QStyle* base) : QProxyStyle(base) {}

    // The base style draws first and the edge is painted over it. Because of that order, the
    // base's own darker frame can never cover the edge.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        switch (element) {
            case PE_IndicatorCheckBox: DrawEdge(painter, option, Shape::Box); break;
            case PE_IndicatorRadioButton: DrawEdge(painter, option, Shape::Round); break;
            case PE_FrameLineEdit: DrawEdge(painter, option, Shape::Field); break;
            default: break;
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        // qstyleoption_cast yields null for an option that is not a combo-box option. Only spin
        // boxes and editable combo boxes get the field edge; a plain drop-down combo keeps the
        // base drawing.
        const bool field = control == CC_SpinBox || (control == CC_ComboBox && combo && combo->editable);
        if (field) DrawEdge(painter, option, Shape::Field);
    }

private:
    enum class Shape { Box, Round, Field };

    // Takes the midpoint of window and text per channel, with integer division. In the dark
    // palette, (45,45,48) and (230,230,230) give (137,137,139).
    static QColor EdgeColour(const QPalette& palette) {
        const QColor window = palette.color(QPalette::Window);
        const QColor text = palette.color(QPalette::WindowText);
        return QColor((window.red() + text.red()) / 2, (window.green() + text.green()) / 2,
                      (window.blue() + text.blue()) / 2);
    }

    static void DrawEdge(QPainter* painter, const QStyleOption* option, Shape shape) {
        painter->save();
        // Antialiasing stays off for the square box so its one-pixel lines stay crisp. Circles and
        // rounded fields need it to avoid jagged curves.
        painter->setRenderHint(QPainter::Antialiasing, shape != Shape::Box);
        painter->setPen(QPen(EdgeColour(option->palette), 1));
        painter->setBrush(Qt::NoBrush);
        // Insetting by half a pixel puts a one-pixel pen on pixel centres, so the antialiased
        // outline stays inside the option rectangle.
        const QRectF area = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        switch (shape) {
            // The integer rectangle is shrunk by one because drawRect with a one-pixel pen covers
            // one pixel beyond the right and bottom edges.
            case Shape::Box: painter->drawRect(option->rect.adjusted(0, 0, -1, -1)); break;
            case Shape::Round: painter->drawEllipse(area); break;
            case Shape::Field: painter->drawRoundedRect(area, 2, 2); break;
        }
        painter->restore();
    }
};

}  // namespace

// Builds a fresh palette on each call. Any id not listed falls to the default branch, and the Look
// it returns carries kDefaultLook as its id. So LookOf(500).id is 207, and callers can use the
// returned id to normalise unknown values.
Look LookOf(unsigned id) {
    const QString fusion = QStringLiteral("Fusion");
    switch (id) {
    case 202:  // Windows 2000: the classic grey
        return {id, QStringLiteral("Windows"), LightPalette(QColor(212, 208, 200), QColor(212, 208, 200), QColor(10, 36, 106)), false};
    case 203:  // Office XP
        return {id, fusion, LightPalette(QColor(236, 233, 216), QColor(240, 238, 228), QColor(49, 106, 197)), false};
    case 204:  // the desktop's own theme
        // With no application style yet, a default-constructed palette stands in. ApplyLook does
        // not use this palette for look 204 anyway.
        return {id, QString(), QApplication::style() ? QApplication::style()->standardPalette() : QPalette(), false};
    case 205:  // Office 2003
        return {id, fusion, LightPalette(QColor(195, 218, 249), QColor(221, 236, 254), QColor(255, 192, 111)), false};
    case 206:  // Visual Studio 2005
        return {id, fusion, LightPalette(QColor(238, 237, 229), QColor(246, 245, 240), QColor(193, 210, 238)), false};
    case 208:  // Office 2007, black
        return {id, fusion, DarkPalette(), true};
    case 209:  // Office 2007, silver
        return {id, fusion, LightPalette(QColor(208, 212, 221), QColor(226, 229, 235), QColor(98, 123, 160)), false};
    case 210:  // Office 2007, aqua
        return {id, fusion, LightPalette(QColor(196, 221, 226), QColor(221, 238, 240), QColor(46, 139, 160)), false};
    default:  // 207, Office 2007, blue; also every unknown id
        return {cmd::kDefaultLook, fusion,
                LightPalette(QColor(191, 219, 255), QColor(221, 235, 255), QColor(51, 153, 255)), false};
    }
}

void ApplyLook(QApplication& application, unsigned id) {
    const Look look = LookOf(id);
    // Initialised once, on the first call, before any look has replaced the application style.
    // This remembers the desktop's style name so that look 204 can return to it after other looks;
    // later calls reuse the stored name.
    static const QString desktopStyle = application.style() ? application.style()->name() : QString();
    const QString styleName = look.styleName.isEmpty() ? desktopStyle : look.styleName;
    // An unknown style name makes create return null. The style then stays as it was, but the
    // palette below is still applied.
    if (QStyle* style = QStyleFactory::create(styleName)) {
        if (look.dark) style = new CDarkEdgesStyle(style);
        application.setStyle(style);
    }
    // For look 204 the palette comes from the style just installed. look.palette was computed by
    // LookOf before the style changed and would hold the previous style's colours.
    application.setPalette(look.id == 204 ? application.style()->standardPalette() : look.palette);
}

}  // namespace norvalo
