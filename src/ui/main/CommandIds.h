#pragma once
// The command ids of the menus, the tool bar and the child windows, as the program has always
// numbered them (translations name window texts by these ids).
namespace norvalo::cmd {

enum : unsigned {
    kStartGame = 32770,
    kOpenGameFolder = 32771,
    kOpenGameLog = 32772,
    kOpenAppLog = 32773,
    kSaveGameSettings = 32774,
    kSaveSettings = 32775,
    kParseLog = 32784,
    kExpandAll = 32785,
    kCollapseAll = 32786,
    kShowGames = 32787,
    kHideInvalidGames = 32788,
    kHideInvalidCompetitions = 32789,
    kShowEntries = 32790,
    kApplyFilters = 32791,
    kClearFilters = 32792,
    kTrackLog = 32793,
    kTrackChatLog = 32794,
    kTeamPlay = 32796,
    kSettingsCommand = 32797,
    kStopTeamPlay = 32804,
    kCancelParse = 32805,
    kStartTeamPlayHere = 32810,
    kLanguageDefault = 32900,
    kLanguageFirst = 32901,
    kLanguageLast = 32999,
    kLookFirst = 202,
    kLookLast = 210,
    kDefaultLook = 207,
    kAbout = 57664,
    kClose = 57665,
};

// The opposite texts a command shows as its prompt while its state is on.
unsigned OppositeCommand(unsigned id);

}  // namespace norvalo::cmd
