#pragma once
// Builds small game logs ("playlog.txt") line by line, as the game writes them: Windows-1252 bytes
// with CR LF line ends. Every call returns the 1-based number of the line it added, so a test can
// name the line an error or a record must point at without counting by hand.
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"

namespace norvalo::test {

class PlaylogBuilder {
public:
    // Any line, given as Windows-1252 bytes without its line end.
    int Line(std::string_view bytes) {
        text_ += bytes;
        text_ += "\r\n";
        lines_.emplace_back(bytes);
        return LineCount();
    }
    int Blank() { return Line(""); }

    int SessionStart(std::string_view timestamp = "01.03.2011 18:00", std::string_view version = "1.0") {
        return Line("---------- NEW GAME STARTS (v" + std::string(version) + ") [" + std::string(timestamp) +
                    "] ----------");
    }
    int SessionEnd(int playMinutes = 120, int competitions = 1, std::string_view timestamp = "01.03.2011 20:00") {
        return Line("GAME EXIT. Play time: " + std::to_string(playMinutes) + " min. Total competitions: " +
                    std::to_string(competitions) + " [" + std::string(timestamp) + "]");
    }

    // "New <type> competition started: <lake> (<data>) [<timestamp>]"
    int CompetitionStart(std::string_view type, std::string_view lake, std::string_view data,
                         std::string_view timestamp = "01.03.2011 18:05") {
        return Line("New " + std::string(type) + " competition started: " + std::string(lake) + " (" +
                    std::string(data) + ") [" + std::string(timestamp) + "]");
    }
    int Single(int minutes = 30, std::string_view lake = "Iso lampi", std::string_view timestamp = "01.03.2011 18:05") {
        return CompetitionStart("SINGLE PLAYER", lake, std::to_string(minutes) + "/WINTER/MORNING/NORMAL/NORMAL ICE",
                                timestamp);
    }
    int Network(int minutes = 60, std::string_view lake = "Iso lampi", std::string_view timestamp = "01.03.2011 18:05") {
        return CompetitionStart("LAN SERVER", lake, "3.2. 20:15/" + std::to_string(minutes) + "/HARD/NORMAL/NORMAL ICE",
                                timestamp);
    }
    int Cup(int minutes = 30, std::string_view lake = "Iso lampi") {
        return CompetitionStart("CUP", lake, "12.1. 10:00/" + std::to_string(minutes) + "/MEDIUM/NORMAL/NORMAL ICE");
    }
    int Practice(std::string_view lake = "Iso lampi") {
        return CompetitionStart("PRACTICE", lake, "0/SPRING/DAY/PRACTICE/SLIPPERY ICE");
    }

    int PracticeEnded(int minutes) { return Line("Practice ended (" + std::to_string(minutes) + " min)"); }
    int Aborted(int minutes) { return Line("Competition aborted (" + std::to_string(minutes) + " min)"); }
    int Accelerated(int minutes) { return Line("Competition accelerated... (" + std::to_string(minutes) + " min)"); }
    int ResultsHeader() { return Line("Competition finished. Results:"); }

    // "*1. <name> 1234 g (disq)"
    int Result(int place, std::string_view name, int grams, bool local = false, bool disqualified = false) {
        return Line(std::string(local ? "*" : "") + std::to_string(place) + ". " + std::string(name) + " " +
                    std::to_string(grams) + " g" + (disqualified ? " (disq)" : ""));
    }
    // "<name>:" (a player's individual results), "Omat kalat:" for the local player.
    int Header(std::string_view name) { return Line(std::string(name) + ":"); }
    int OwnFish() { return Line("Omat kalat:"); }
    // "ahven Lukumäärä: 3 Yhteispaino: 1226 (Suurin: 770 g)"
    int Species(std::string_view species, int count, int totalGrams, int biggestGrams) {
        return Line(std::string(species) + " Lukum\xE4\xE4r\xE4: " + std::to_string(count) +
                    " Yhteispaino: " + std::to_string(totalGrams) + " (Suurin: " + std::to_string(biggestGrams) +
                    " g)");
    }
    int BiggestFishHeader() { return Line("Isoin kala:"); }
    // "<name> <species> 5577 g"
    int BiggestFish(std::string_view name, std::string_view species, int grams) {
        return Line(std::string(name) + " " + std::string(species) + " " + std::to_string(grams) + " g");
    }

    int Joined(std::string_view name, std::string_view address = "10.0.0.5") {
        return Line("<-- " + std::string(name) + " joined the game (ip: " + std::string(address) +
                    "). [01.03.2011 18:06]");
    }
    int Left(std::string_view name) { return Line("<-- " + std::string(name) + " left the game. [01.03.2011 18:07]"); }

    int StartMarker(std::string_view name, std::string_view when = "01.03.2011 18:05:00") {
        return Line("New teamplay started [" + std::string(name) + "] [" + std::string(when) + "]");
    }
    int EndMarker(std::string_view name, std::string_view when = "01.03.2011 21:00:00") {
        return Line("Teamplay ended [" + std::string(name) + "] [" + std::string(when) + "]");
    }

    // A finished competition's results section with two players, Pekka (local, the winner) and Matti:
    // results list, individual results and the biggest fish.
    void TwoPlayerResults() {
        ResultsHeader();
        Result(1, "Pekka", 900, true);
        Result(2, "Matti", 400);
        OwnFish();
        Species("ahven", 3, 900, 500);
        Header("Matti");
        Species("kiiski", 4, 400, 150);
        BiggestFishHeader();
        BiggestFish("Pekka", "ahven", 500);
    }

    // A finished two-player network game; the winner is the local player. Names may carry a clan
    // tag ("[ICE]Pekka"), which the individual results and the biggest fish leave out, as the game does.
    void NetworkGameBetween(std::string_view winner, int winnerGrams, std::string_view loser, int loserGrams,
                            int minutes = 30, std::string_view lake = "Iso lampi",
                            std::string_view timestamp = "01.03.2011 18:05") {
        const auto untagged = [](std::string_view name) { return name.substr(name.find(']') + 1); };
        Network(minutes, lake, timestamp);
        ResultsHeader();
        Result(1, winner, winnerGrams, true);
        Result(2, loser, loserGrams);
        OwnFish();
        Species("ahven", 3, winnerGrams, winnerGrams / 2);
        Header(untagged(loser));
        Species("kiiski", 4, loserGrams, loserGrams / 4);
        BiggestFishHeader();
        BiggestFish(untagged(winner), "ahven", winnerGrams / 2);
    }

    // Bytes without a line end, as the game leaves a line it is still writing.
    void Unterminated(std::string_view bytes) { text_ += bytes; }

    const std::string& Text() const { return text_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    // The text of a line as the reader returns it (decoded; the builder writes no outer blanks).
    std::wstring LineText(int number) const { return DecodeWindows1252(lines_.at(static_cast<size_t>(number - 1))); }

private:
    std::string text_;
    std::vector<std::string> lines_;
};

}  // namespace norvalo::test
