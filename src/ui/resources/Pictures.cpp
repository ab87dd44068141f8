#include "Pictures.h"

namespace norvalo::ui {

QString PicturePath(int number) {
    return QStringLiteral(":/res/%1").arg(number);
}

}  // namespace norvalo::ui
