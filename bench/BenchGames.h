#pragma once
// The network game the team play benchmarks append to their logs.
#include <string>

#include "support/PlaylogBuilder.h"

namespace norvalo::bench {

// A finished network game of 12 players of four clans; `number` varies the weights a little.
inline std::string TwelvePlayerGame(int number) {
    static const char* const kClans[] = {"ICE", "OWL", "HAUKI", "MADE"};
    test::PlaylogBuilder log;
    log.Network(30, "Iso lampi", "01.03.2011 18:05");
    log.ResultsHeader();
    for (int player = 0; player < 12; ++player) {
        const int grams = 6000 - player * 400 + (number * 37 + player * 11) % 300;
        log.Result(player + 1, "[" + std::string(kClans[player % 4]) + "]Pelaaja" + std::to_string(player), grams,
                   player == 0);
    }
    for (int player = 0; player < 12; ++player) {
        if (player == 0)
            log.OwnFish();
        else
            log.Header("Pelaaja" + std::to_string(player));
        log.Species("ahven", 4, 2000, 700);
        log.Species("hauki", 1, 3000, 3000);
    }
    log.BiggestFishHeader();
    log.BiggestFish("Pelaaja0", "hauki", 3000);
    return log.Text();
}

}  // namespace norvalo::bench
