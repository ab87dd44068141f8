// norvalo-loggen: writes a generated game log, or appends one network competition to a log.
#include "CommandLine.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return norvalo::loggen::RunCommandLine(args, std::cerr);
}
