// The program's own pictures, compiled in from src/ui/resources/pictures/ (see the README there for
// what each one shows). Every picture is an SVG resource addressed as ":/res/<number>"; QIcon,
// QPixmap and QImage load it through the SVG plugins of Qt at any size.
#pragma once

#include <QIcon>
#include <QString>

namespace norvalo::ui {

// ":/res/<number>", the resource path of a picture.
QString PicturePath(int number);

// The picture as an icon, drawn from its vector at whatever size is asked for; a null icon when no
// picture has that number. (An icon made from a path is never null, even for a missing file, and
// an SVG icon lists no available sizes: neither tells whether the picture exists.)
QIcon PictureIcon(int number);

}  // namespace norvalo::ui
