#pragma once
// A small evening for the log browser's tests: a closed session with a network game (results,
// a disqualified player, species, the biggest fish, a join and a leave) and a single game, then an
// aborted session with an aborted cup game.
#include "support/PlaylogBuilder.h"

namespace norvalo::test {

struct BrowserEveningLines {
    int networkStart = 0;
    int joined = 0;
};

inline BrowserEveningLines WriteBrowserEvening(PlaylogBuilder& log) {
    BrowserEveningLines lines;
    log.SessionStart("01.03.2011 18:00");
    lines.networkStart = log.Network(60, "Iso j\xE4rvi", "01.03.2011 18:05");
    lines.joined = log.Joined("[ABC]Pekka", "10.0.0.5");
    log.Left("Matti");
    log.ResultsHeader();
    log.Result(1, "[ABC]Pekka", 900, true);
    log.Result(2, "Matti", 400);
    log.Result(3, "Ville", 50, false, true);
    log.OwnFish();
    log.Species("ahven", 3, 700, 300);
    log.Species("hauki", 1, 200, 200);
    log.Header("Matti");
    log.Species("kiiski", 4, 400, 150);
    log.Header("Ville");
    log.Species("ahven", 1, 50, 50);
    log.BiggestFishHeader();
    log.BiggestFish("Pekka", "ahven", 300);
    log.Single(30, "Iso lampi", "01.03.2011 19:30");
    log.ResultsHeader();
    log.Result(1, "[ABC]Pekka", 500, true);
    log.OwnFish();
    log.Species("hauki", 1, 500, 500);
    log.SessionEnd(125, 2, "01.03.2011 20:05");
    log.SessionStart("02.03.2011 18:00");
    log.Cup(30, "Pikku lampi");
    log.Aborted(5);
    return lines;
}

}  // namespace norvalo::test
