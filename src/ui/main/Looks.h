#pragma once
// The nine looks of the View menu (commands 202 to 210), made of Qt's styles and palettes.
#include <QPalette>
#include <QString>

class QApplication;

namespace norvalo {

struct Look {
    unsigned id;
    QString styleName;  // a style of QStyleFactory; empty for the desktop's own
    QPalette palette;
    bool dark;
};

// The look of a command id; any id outside 202..210 gives the default blue look (207).
Look LookOf(unsigned id);
// Applies the look to the whole program.
void ApplyLook(QApplication& application, unsigned id);

}  // namespace norvalo
