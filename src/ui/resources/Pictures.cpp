/*
 * Maps picture numbers to ":/res" resource paths and to icons, null when absent.
 */
#include "Pictures.h"

#include <QFile>

namespace norvalo::ui {

QString PicturePath(int number) {
    return QStringLiteral(":/res/%1").arg(number);
}

QIcon PictureIcon(int number) {
    const QString path = PicturePath(number);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace norvalo::ui
