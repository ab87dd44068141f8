// The program's own pictures, compiled in from src/ui/resources/pictures/ (see the README there for
// what each one shows). Every picture is an SVG resource addressed as ":/res/<number>"; QIcon,
// QPixmap and QImage load it through the SVG plugins of Qt at any size.
#pragma once

#include <QString>

namespace norvalo::ui {

// ":/res/<number>", the resource path of a picture.
QString PicturePath(int number);

}  // namespace norvalo::ui
