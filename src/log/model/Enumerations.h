#pragma once
// The game's vocabulary: the tokens the log uses and the Finnish names the windows show.
#include <string>
#include <string_view>

namespace norvalo {

enum class GameType : int { Practice = 0, SinglePlayer = 1, Cup = 2, LanClient = 3, LanServer = 4, Unknown = 5 };

enum class CompetitionType : int {
    Normal = 0, Quantity, AllSpecies, AllSpeciesQuantity, BiggestFish, MostSpecies,
    OnlySilverBream, OnlySilverBreamQuantity, OnlyRuffe, OnlyRuffeQuantity, OnlyPerch, OnlyPerchQuantity,
    OnlyTrout, OnlyTroutQuantity, OnlyPike, BiggestPike, OnlyZander, BiggestZander,
    CarpFamilyFish, CarpFamilyFishQuantity, BiggestCarpFamilyFish, ThreeBiggestFish, FiveBiggestFish,
    OnlyBurbot, OnlyBurbotQuantity, Practice, Unknown
};

enum class Season : int { Autumn = 0, Winter = 1, Spring = 2, Unknown = 3 };
enum class TimeOfDay : int { Morning = 0, Day = 1, Evening = 2, Night = 3, Unknown = 4 };
enum class Difficulty : int { Easy = 0, Medium = 1, Hard = 2, Unknown = 3 };
enum class IceType : int { Normal = 0, Slippery = 1, Unknown = 2 };
enum class EndStatus : int { Aborted = 0, Normal = 1 };

// Token parsers: trim, upper-case, exact comparison. An unknown token throws CLogException with
// the Finnish message of its kind ("Tuntematon pelin tyyppi", ...). The competition type parser
// also drops every blank, tab and comma first ("Biggest Fish" is BIGGESTFISH).
GameType ParseGameType(std::wstring_view token);
CompetitionType ParseCompetitionType(std::wstring_view token);
Season ParseSeason(std::wstring_view token);
TimeOfDay ParseTimeOfDay(std::wstring_view token);
Difficulty ParseDifficulty(std::wstring_view token);
IceType ParseIceType(std::wstring_view token);

bool IsNetworkGame(GameType type);

// Finnish display names (before translation); nullptr for the unknown values.
const wchar_t* DisplayName(GameType value);
const wchar_t* DisplayName(CompetitionType value);
const wchar_t* DisplayName(Season value);
const wchar_t* DisplayName(TimeOfDay value);
const wchar_t* DisplayName(Difficulty value);
const wchar_t* DisplayName(IceType value);
const wchar_t* DisplayName(EndStatus value);

}  // namespace norvalo
