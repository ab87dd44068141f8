// norvalo: the desktop program.
#include "ui/main/NorvaloApp.h"

int main(int argc, char** argv) {
    return norvalo::RunNorvalo(argc, argv);
}
