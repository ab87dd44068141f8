#include "ui/main/Looks.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "ui/main/CommandIds.h"

namespace norvalo {

namespace {

QPalette LightPalette(QColor window, QColor button, QColor highlight, QColor base = Qt::white) {
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.lighter(104));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    return palette;
}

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
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    return palette;
}

}  // namespace

Look LookOf(unsigned id) {
    const QString fusion = QStringLiteral("Fusion");
    switch (id) {
    case 202:  // Windows 2000: the classic grey
        return {id, QStringLiteral("Windows"), LightPalette(QColor(212, 208, 200), QColor(212, 208, 200), QColor(10, 36, 106)), false};
    case 203:  // Office XP
        return {id, fusion, LightPalette(QColor(236, 233, 216), QColor(240, 238, 228), QColor(49, 106, 197)), false};
    case 204:  // the desktop's own theme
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
    static const QString desktopStyle = application.style() ? application.style()->name() : QString();
    const QString styleName = look.styleName.isEmpty() ? desktopStyle : look.styleName;
    if (QStyle* style = QStyleFactory::create(styleName)) {
        application.setStyle(style);
    }
    application.setPalette(look.id == 204 ? application.style()->standardPalette() : look.palette);
}

}  // namespace norvalo
