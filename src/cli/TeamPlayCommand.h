#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace norvalo {

// norvalo-cli teamplay --settings FILE [--safe] [--from-entry N [--count K] | --continue | --new]
//                      [--serve[=PORT]] LOG
// A team play without the desktop program, for a dedicated host: reads the log, starts the team
// play (at the log's current point, or from its N-th competition counting K finished network games,
// all of them when K is 0 or not given), then follows the log as the game writes it, counting each
// finished network game, writing and uploading the results file as the settings say and printing
// the standings after each game. With --serve (or the settings' live page on) the standings are also
// served over HTTP for a stream, updated after each game. SIGINT or SIGTERM stops it as the desktop's
// stop command does: the final file is written and uploaded, the end marker appended, the live page's
// connections closed. Exit code 0 after such a stop, 1 when
// the log or the settings fail to load, the team play cannot start, or the log is replaced under it;
// 2 on bad usage. Only one team play follows a log at a time: the start is refused while another
// process has one going on it. A log whose last team play was left unfinished is continued with
// --continue, left for a new team play with --new, and asked about on a terminal without either.
int RunTeamPlayCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                       std::ostream& err);

}  // namespace norvalo
