#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace norvalo {

// norvalo-cli screenshot [--settings FILE]
// Takes one screenshot now with the screenshot settings of the settings file (the program's own
// without --settings) and prints the name of the file written. Needs an X11 display. Exit code 0
// when the picture was saved, 1 when it was not (no display, settings that do not load, a capture or
// save that failed: the application log tells why), 2 on bad usage.
int RunScreenShotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace norvalo
