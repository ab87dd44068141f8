// The object both programs start: it serves the team play's standings, publishes one snapshot after
// the games the UI thread counted in a row, asks for a token on any address but the loopback one,
// and closes every connection when it stops.
#include "serve/LiveStandings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>

#include "platform/EventChannel.h"
#include "serve/LiveAccess.h"
#include "support/CompetitionBuilder.h"
#include "support/HttpClient.h"
#include "support/SmallEvening.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "teamplay/StandingsJson.h"

namespace norvalo {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class LiveStandingsTest : public testing::Test {
protected:
    LiveStandingsTest() {
        test::SetSmallEveningRules(settings);
        settings.SetStyleSheetFile(test::SourceTreePath("data/data/teamlaystyles.css").wstring());
        CLivePageSettings& page = settings.GetLivePage();
        page.SetPort(0);
        page.SetStyleSheetFile(test::SourceTreePath("data/data/liveoverlay.css").wstring());
    }

    std::string Json() { return test::HttpGet(live.Port(), "/standings.json" + Query()).body; }
    std::string Query() const { return live.Token().empty() ? "" : "?token=" + live.Token(); }

    CTeamPlaySettings settings;
    CTeamPlay teamPlay{&settings};
    CQueuedEventChannel channel;
    CLiveStandings live{teamPlay, channel};
    test::CompetitionBuilder games;
};

TEST_F(LiveStandingsTest, PublishesOnceAfterTheGamesCountedInARow) {
    std::string error;
    ASSERT_TRUE(live.Start(settings.GetLivePage(), std::nullopt, error)) << error;
    EXPECT_TRUE(live.Token().empty());
    EXPECT_THAT(live.OverlayAddress(), MatchesRegex("http://127\\.0\\.0\\.1:[0-9]+/overlay"));
    EXPECT_EQ(nlohmann::json::parse(Json())["games"], 0);
    EXPECT_EQ(live.PublishedVersion(), 1u);

    test::PlaySmallEvening(games, teamPlay);  // two games, two updates
    // Until the UI thread comes back to its queue the page keeps the standings it had.
    EXPECT_EQ(nlohmann::json::parse(Json())["games"], 0);
    channel.Pump();
    EXPECT_EQ(live.PublishedVersion(), 2u);
    EXPECT_EQ(Json(), StandingsJsonText(teamPlay));
}

TEST_F(LiveStandingsTest, StoppingClosesTheStreamsAndTheTeamPlayGoesOn) {
    std::string error;
    ASSERT_TRUE(live.Start(settings.GetLivePage(), std::nullopt, error)) << error;
    const unsigned port = live.Port();
    test::EventStreamClient stream(port);
    ASSERT_TRUE(stream.NextEvent(2s));
    live.Stop();
    EXPECT_TRUE(stream.EndsWithin(1s));
    EXPECT_FALSE(live.IsServing());
    EXPECT_TRUE(live.OverlayAddress().empty());
    test::PlaySmallEvening(games, teamPlay);
    channel.Pump();
    EXPECT_EQ(test::HttpGet(port, "/standings.json").status, 0);
    // And it serves again, with the standings as they are now.
    ASSERT_TRUE(live.Start(settings.GetLivePage(), std::nullopt, error)) << error;
    EXPECT_EQ(Json(), StandingsJsonText(teamPlay));
}

// An address other than the loopback one (here the IPv4 loopback written as an IPv6 address, which
// the program does not take for loopback) gets a fresh token, shown in the address.
TEST_F(LiveStandingsTest, AnotherAddressAsksForAToken) {
    settings.GetLivePage().SetAddress(L"::ffff:127.0.0.1");
    std::string error;
    ASSERT_TRUE(live.Start(settings.GetLivePage(), std::nullopt, error)) << error;
    EXPECT_THAT(live.Token(), MatchesRegex("[0-9a-f]{32}"));
    EXPECT_THAT(live.OverlayAddress(), HasSubstr("/overlay?token=" + live.Token()));
    EXPECT_EQ(test::HttpGet(live.Port(), "/standings.json").status, 403);
    EXPECT_EQ(test::HttpGet(live.Port(), "/standings.json?token=" + live.Token()).status, 200);
    const std::string first = live.Token();
    live.Stop();
    ASSERT_TRUE(live.Start(settings.GetLivePage(), std::nullopt, error)) << error;
    EXPECT_NE(live.Token(), first);
}

TEST_F(LiveStandingsTest, APortGivenInPlaceOfTheSettingsOne) {
    CLiveStandings other(teamPlay, channel);
    std::string error;
    ASSERT_TRUE(other.Start(settings.GetLivePage(), std::nullopt, error)) << error;
    EXPECT_FALSE(live.Start(settings.GetLivePage(), other.Port(), error));
    EXPECT_THAT(error, HasSubstr(std::to_string(other.Port())));
    EXPECT_FALSE(live.IsServing());
}

TEST(LiveAccessTest, LoopbackAddresses) {
    for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "localhost"}) EXPECT_TRUE(IsLoopbackAddress(address)) << address;
    for (const char* address : {"0.0.0.0", "::", "192.168.1.10", "10.0.0.1", "128.0.0.1", "::ffff:127.0.0.1",
                                "example.org", "", "127.0.0.1 "})
        EXPECT_FALSE(IsLoopbackAddress(address)) << address;
}

TEST(LiveAccessTest, TokensAreRandomAndComparedWhole) {
    const std::string token = MakeAccessToken();
    EXPECT_THAT(token, MatchesRegex("[0-9a-f]{32}"));
    EXPECT_NE(MakeAccessToken(), token);
    EXPECT_TRUE(TokenMatches(token, token));
    EXPECT_FALSE(TokenMatches(token, token.substr(0, 31)));
    EXPECT_FALSE(TokenMatches(token, token + "0"));
    EXPECT_FALSE(TokenMatches(token, ""));
    EXPECT_FALSE(TokenMatches("", ""));
    std::string changed = token;
    changed.back() = changed.back() == '0' ? '1' : '0';
    EXPECT_FALSE(TokenMatches(token, changed));
}

// An overlay style sheet setting that could never be served is refused at the start with its name
// and why, at once: a named pipe is not waited on and a device is not read.
TEST_F(LiveStandingsTest, AStyleSheetThatCannotBeServedIsRefusedAtTheStart) {
    test::TempFolder folder;
    const auto pipe = folder.Path() / "putki.css";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const auto huge = folder.Write("iso.css", "");
    std::filesystem::resize_file(huge, 1024 * 1024 + 1);
    const auto secret = folder.Write("salainen.css", "body { color: red; }\n");
    std::filesystem::permissions(secret, std::filesystem::perms(0600));
    const struct {
        std::filesystem::path path;
        const char* reason;
    } cases[] = {
        {"/dev/zero", "Is a device, not a regular file"},
        {pipe, "Is a named pipe, not a regular file"},
        {folder.Path(), "Is a directory"},
        {huge, "File too large"},
        {secret, "Not readable by every user, so not shown to others"},
        {folder.Path() / "puuttuu.css", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        settings.GetLivePage().SetStyleSheetFile(c.path.wstring());
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(live.Start(settings.GetLivePage(), std::nullopt, error));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        EXPECT_EQ(error, "the overlay's style sheet " + c.path.string() + " cannot be used: " + c.reason);
        EXPECT_FALSE(live.IsServing());
    }
}

}  // namespace
}  // namespace norvalo
