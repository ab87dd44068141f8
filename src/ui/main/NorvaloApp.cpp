#include "ui/main/NorvaloApp.h"

#include <QApplication>
#include <QMainWindow>

namespace norvalo {

int RunNorvalo(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.show();
    return application.exec();
}

}  // namespace norvalo
