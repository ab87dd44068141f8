#pragma once
// The previous evening's results are never lost to a new team play: before the new team play's
// first results file replaces the one on disk (or on the server), a file that holds games of
// another team play (another title, or games of another day) is kept beside it under a name with
// the day of its first game. A team play started again on the same evening under the same title
// writes over its own file, so restarts leave no copies behind; a file without any counted game
// holds nothing to keep.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace norvalo {

struct ResultsDay {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const ResultsDay&) const = default;
};

// What a results file says of the team play that wrote it.
struct ResultsFileIdentity {
    std::wstring title;
    // The day the first counted game started; none in a file without games.
    std::optional<ResultsDay> firstGameDay;
};

// Reads the identity from a results file's bytes: from the page, the text of its <title> element
// (the team play's title) and the date after that title in the heading "title: start - end"; from
// the spreadsheet, its first title row, which reads the same. Nothing when the bytes are neither.
std::optional<ResultsFileIdentity> ReadResultsIdentity(std::string_view bytes);

// Which results files a new team play keeps before its first file replaces them: those of another
// team play (another title, or another day), or every file that holds games, when the organiser
// starts a new team play over one the log shows unfinished (which has the same title and day).
enum class KeepRule { AnotherTeamPlay, AnyGames };

// Whether the bytes are a results file with games of another team play than `title` on `day` (or,
// by `rule`, with any games): such a file is to be kept before it is replaced.
bool HoldsAnotherTeamPlay(std::string_view bytes, const std::wstring& title, const ResultsDay& day,
                          KeepRule rule = KeepRule::AnotherTeamPlay);

// The name a results file whose first game was on `day` is kept under: "tulokset.html" of
// 1 March 2011 becomes "tulokset-2011-03-01.html"; from `number` 2 on "-2", "-3"... follow the
// date, for when that name is taken by another file.
std::wstring DatedResultsName(const std::wstring& fileName, const ResultsDay& day, unsigned number = 1);

// How many names KeepPreviousResultsFile and the uploader try before they give up.
inline constexpr unsigned kMostDatedNames = 99;

struct KeptResults {
    enum class Outcome { NothingToKeep, Kept, KeptBefore, Failed } outcome = Outcome::NothingToKeep;
    std::filesystem::path keptAs;  // Kept, KeptBefore: the dated file
    std::wstring error;            // Failed: why, in English
};

// Keeps the results file at `target` (links followed) under its dated name in the same folder when
// it holds games of another team play than `title` on `day`. The first dated name that is free is
// taken; one that already holds the very same bytes means the file was kept before.
KeptResults KeepPreviousResultsFile(const std::filesystem::path& target, const std::wstring& title,
                                    const ResultsDay& day, KeepRule rule = KeepRule::AnotherTeamPlay);

}  // namespace norvalo
