// The live standings server with real clients on 127.0.0.1: what it serves equals what the program
// writes and prints, the token keeps others out, hostile names stay text, a client that never reads
// holds up nobody else, and stopping closes every connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LiveServerFixture.h"
#include "serve/LiveServer.h"
#include "serve/LiveSnapshot.h"
#include "support/CompetitionBuilder.h"
#include "support/HttpClient.h"
#include "support/SmallEvening.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "teamplay/StandingsJson.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {
namespace {

using namespace std::chrono_literals;
using test::EventStreamClient;
using test::HttpGet;
using ::testing::HasSubstr;
using ::testing::Not;

class LiveServerTest : public test::LiveServerFixture {};

// The served body must equal StandingsJsonText byte for byte. Any change to how the server formats
// its JSON then shows here as a failure, unless the command line's output changes the same way.
TEST_F(LiveServerTest, JsonEqualsTheStandingsTheCommandLinePrints) {
    // The evening is played before the server starts, so the first published snapshot already
    // holds both games.
    test::PlaySmallEvening(games, teamPlay);
    const auto server = StartServer();
    Publish(*server);
    const auto response = HttpGet(server->Port(), "/standings.json");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.at("content-type"), "application/json");
    EXPECT_EQ(response.body, StandingsJsonText(teamPlay));
    // And it is the standings of this evening, not an empty document.
    const auto json = nlohmann::json::parse(response.body);
    // Two games and three teams come from PlaySmallEvening. A snapshot published before it carries
    // 0 games, as the stream test below checks.
    EXPECT_EQ(json["games"], 2);
    EXPECT_EQ(json["teams"].size(), 3u);
}

TEST_F(LiveServerTest, PagesShowTheStandingsAndLoadNothingFromOtherSites) {
    test::PlaySmallEvening(games, teamPlay);
    const auto server = StartServer();
    Publish(*server);
    // Every page must carry a Content-Security-Policy with default-src 'none'. No page may contain
    // an absolute http address in src, href or a CSS url(), since any of these would load content
    // from another site.
    for (const char* path : {"/", "/overlay", "/overlay/teams", "/overlay/players", "/results"}) {
        SCOPED_TRACE(path);
        const auto response = HttpGet(server->Port(), path);
        ASSERT_EQ(response.status, 200);
        EXPECT_THAT(response.headers.at("content-security-policy"), HasSubstr("default-src 'none'"));
        for (const char* outside : {"src=\"http", "href=\"http", "src='http", "url(http", "w3.org/Icons"})
            EXPECT_THAT(response.body, Not(HasSubstr(outside)));
    }
    const auto overlay = HttpGet(server->Port(), "/overlay").body;
    // Äijät and ICE share 21 points; the team rows come in standings order, the first three marked.
    EXPECT_THAT(overlay, HasSubstr("<td class=\"name\">\xC3\x84ij\xC3\xA4t</td>"));
    EXPECT_THAT(overlay, HasSubstr("<tr class=\"top1\"><td class=\"place\">1.</td>"));
    EXPECT_THAT(overlay, HasSubstr("<span id=\"live_games\">2</span>"));
    // The split overlays each leave out the other half: the teams page has no live_players element
    // and the players page has no live_teams.
    EXPECT_THAT(HttpGet(server->Port(), "/overlay/teams").body, Not(HasSubstr("live_players")));
    EXPECT_THAT(HttpGet(server->Port(), "/overlay/players").body, Not(HasSubstr("live_teams")));
    const auto results = HttpGet(server->Port(), "/results").body;
    EXPECT_THAT(results, HasSubstr("tp_overallteamname"));
    // The results page gets its updates by loading /live.js, which opens an EventSource on /events
    // with the page's own query. A token in the page's address therefore reaches the stream too.
    EXPECT_THAT(results, HasSubstr("<script src=\"/live.js\""));
    EXPECT_EQ(HttpGet(server->Port(), "/overlay.css").headers.at("content-type"), "text/css; charset=utf-8");
    EXPECT_THAT(HttpGet(server->Port(), "/live.js").body, HasSubstr("new EventSource('/events' + query)"));
    // An unknown path gets 404 rather than any of the pages.
    EXPECT_EQ(HttpGet(server->Port(), "/nothing").status, 404);
}

// With no Publish yet, the server has no snapshot, so pages and JSON answer 503 rather than an
// empty document.
TEST_F(LiveServerTest, NothingIsServedBeforeTheFirstSnapshot) {
    const auto server = StartServer();
    EXPECT_EQ(HttpGet(server->Port(), "/overlay").status, 503);
    EXPECT_EQ(HttpGet(server->Port(), "/standings.json").status, 503);
}

// The token is 32 characters long. Only the exact whole string passes; the empty value, a wrong
// last character, the 16-character start and one extra character are all refused.
TEST_F(LiveServerTest, EveryRequestNeedsTheTokenWhenOneIsSet) {
    test::PlaySmallEvening(games, teamPlay);
    LiveServerOptions options;
    options.token = "0123456789abcdef0123456789abcdef";
    const auto server = StartServer(options);
    Publish(*server);
    struct Case {
        const char* query;
        int status;
    };
    const Case cases[] = {
        {"", 403},
        {"?token=", 403},
        {"?token=0123456789abcdef0123456789abcdeX", 403},  // the last digit wrong
        {"?token=0123456789abcdef", 403},                  // the start of it
        {"?token=0123456789abcdef0123456789abcdef0", 403}, // one digit too many
        {"?token=0123456789abcdef0123456789abcdef", 200},
    };
    // Every path, the style sheet and script included, is tried with every case: 6 paths by 6
    // cases make 36 requests.
    for (const char* path : {"/", "/overlay", "/results", "/standings.json", "/overlay.css", "/live.js"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(path) + c.query);
            const auto response = HttpGet(server->Port(), std::string(path) + c.query);
            EXPECT_EQ(response.status, c.status);
            if (c.status == 403) {
                EXPECT_THAT(response.body, Not(HasSubstr("Kev")));  // nothing of the standings
            }
        }
    }
    // A refused stream never gets an event, and its raw answer shows the 403 status line instead.
    EventStreamClient refused(server->Port(), "/events?token=wrong");
    EXPECT_FALSE(refused.NextEvent(500ms));
    EXPECT_THAT(refused.Raw(), HasSubstr(" 403 "));
    EventStreamClient accepted(server->Port(), "/events?token=0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(accepted.NextEvent(2s));
    // The pages hand the token on to what they load.
    const auto overlay = HttpGet(server->Port(), "/overlay?token=0123456789abcdef0123456789abcdef").body;
    // Both links carry the token, without which the style sheet and script would get 403 like the
    // cases above.
    EXPECT_THAT(overlay, HasSubstr("href=\"/overlay.css?token=0123456789abcdef0123456789abcdef\""));
    EXPECT_THAT(overlay, HasSubstr("src=\"/live.js?token=0123456789abcdef0123456789abcdef\""));
}

// Without a token the page is this machine's alone: a request that names another host (a page of
// another site whose name was made to point here) is refused.
TEST_F(LiveServerTest, WithoutATokenOnlyThisMachinesNamesAreServed) {
    // No token is set here, so only the Host name decides.
    const auto server = StartServer();
    Publish(*server);
    const std::string port = std::to_string(server->Port());
    struct Case {
        std::string host;
        int status;
    };
    // Loopback names are served with or without a port, bracketed IPv6 included. Another site's
    // name, a local network address and an empty name all get 403.
    const Case cases[] = {{"127.0.0.1:" + port, 200}, {"localhost:" + port, 200}, {"[::1]:" + port, 200},
                          {"127.0.0.1", 200},          {"evil.example:" + port, 403}, {"192.168.1.5:" + port, 403},
                          {"", 403}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const auto response = HttpGet(server->Port(), "/standings.json", c.host);
        EXPECT_EQ(response.status, c.status);
        if (c.status == 403) {
            // A refused answer must not leak the standings, whose JSON holds a "teams" key.
            EXPECT_THAT(response.body, Not(HasSubstr("teams")));
        }
    }
}

TEST_F(LiveServerTest, HostileNamesStayText) {
    // All three hostile results go into one game, added to team play before the server starts.
    auto& game = games.Game();
    games.Result(game, L"[ICE]<script>alert(1)</script>", 900, 300);
    games.Result(game, L"[\xC4ijät]\"onload=\"x&amp;", 800, 200);
    games.Result(game, L"[Ghost]</td></tr></tbody><img src=x>", 700, 100);
    teamPlay.AddCompetition(&game);
    const auto server = StartServer();
    Publish(*server);
    EventStreamClient stream(server->Port());
    const auto event = stream.NextEvent(2s);
    ASSERT_TRUE(event);
    const auto data = nlohmann::json::parse(*event);
    const std::string overlay = HttpGet(server->Port(), "/overlay").body;
    const std::string results = HttpGet(server->Port(), "/results").body;
    // The players field of the stream's data holds HTML carried as a JSON string, so it needs the
    // same escaping as the two pages.
    for (const std::string& served : {overlay, results, data["players"].get<std::string>()}) {
        EXPECT_THAT(served, Not(HasSubstr("<script>alert")));
        EXPECT_THAT(served, Not(HasSubstr("<img")));
        EXPECT_THAT(served, Not(HasSubstr("\"onload")));
    }
    EXPECT_THAT(overlay, HasSubstr("<td class=\"name\">&lt;script&gt;alert(1)&lt;/script&gt;</td>"));
    // The name's own "&amp;" is escaped again to "&amp;amp;", so text that already looks like an
    // entity is shown as typed.
    EXPECT_THAT(overlay, HasSubstr("<td class=\"name\">&quot;onload=&quot;x&amp;amp;</td>"));
    EXPECT_THAT(data["players"].get<std::string>(), HasSubstr("&lt;/td&gt;&lt;/tr&gt;&lt;/tbody&gt;&lt;img src=x&gt;"));
}

TEST_F(LiveServerTest, AStreamGetsTheCurrentStandingsAndThenEachNewOne) {
    const auto server = StartServer();
    Publish(*server);
    EventStreamClient stream(server->Port());
    auto first = stream.NextEvent(2s);
    ASSERT_TRUE(first);
    // The snapshot was taken before any game was played, so games is 0.
    EXPECT_EQ(nlohmann::json::parse(*first)["games"], 0);
    EXPECT_THAT(stream.Raw(), HasSubstr("text/event-stream"));
    // The retry line tells a browser's EventSource to wait 1000 ms before reconnecting.
    EXPECT_THAT(stream.Raw(), HasSubstr("retry: 1000\n"));
    EXPECT_FALSE(stream.NextEvent(200ms));  // nothing new, nothing sent

    test::PlaySmallEvening(games, teamPlay);
    Publish(*server);
    const auto second = stream.NextEvent(2s);
    ASSERT_TRUE(second);
    const auto data = nlohmann::json::parse(*second);
    EXPECT_EQ(data["games"], 2);
    // Version 2 because the fixture's counter goes up once for each Publish: 1 for the first
    // snapshot, 2 for this one.
    EXPECT_EQ(data["version"], 2);
    EXPECT_EQ(data["run"], "run1");
    EXPECT_THAT(data["teams"].get<std::string>(), HasSubstr("ICE"));
}

// A stuck client (connected, reading nothing, with a tiny window) beside a reading one: the reader
// gets every new snapshot at once however far the stuck one falls behind, and stopping still ends
// quickly.
TEST_F(LiveServerTest, AClientThatNeverReadsDoesNotStallAnother) {
    // With a write timeout of 1s, every round must still reach the reader within 1s. Stop must end
    // within 3s while the stuck client's socket is full.
    LiveServerOptions options;
    options.writeTimeout = 1s;
    const auto server = StartServer(options);
    // Big snapshots fill the stuck client's buffers after a few events.
    auto big = std::make_shared<CLiveSnapshot>();
    big->runId = "run1";
    // The 4096 passed here is the tiny window named in the comment above, so the stuck client's
    // socket fills after little data.
    const int stuck = test::OpenHttpRequest(server->Port(), "/events", 4096);
    ASSERT_GE(stuck, 0);
    EventStreamClient reader(server->Port());
    // There are 40 rounds of 256 KiB each, about 10 MiB in all, far more than the stuck connection
    // can buffer.
    for (uint64_t round = 1; round <= 40; ++round) {
        auto snapshot = std::make_shared<CLiveSnapshot>();
        snapshot->version = round;
        snapshot->runId = "run1";
        // The round number is written into the data so the reader can tell rounds apart by the
        // text "version":N followed by a comma. The comma keeps round 1 from matching rounds 10
        // through 19.
        snapshot->eventData = "{\"version\":" + std::to_string(round) + ",\"rows\":\"" + std::string(256 * 1024, 'x') + "\"}";
        const auto published = std::chrono::steady_clock::now();
        server->Publish(snapshot);
        std::optional<std::string> event;
        // Skips past older events the reader may still have had in its buffer.
        while ((event = reader.NextEvent(3s)) && event->find("\"version\":" + std::to_string(round) + ",") == std::string::npos) {
        }
        ASSERT_TRUE(event) << "round " << round;
        // The time is counted from Publish, so any wait behind the stuck client would show here.
        EXPECT_LT(std::chrono::steady_clock::now() - published, 1s) << "round " << round;
    }
    const auto stopping = std::chrono::steady_clock::now();
    server->Stop();
    // Stop gets 3s here, against the 1s of the other tests, with the stuck client still connected.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 3s);
    ::close(stuck);
}

TEST_F(LiveServerTest, StoppingClosesTheStreamsAndTheServer) {
    const auto server = StartServer();
    Publish(*server);
    std::vector<std::unique_ptr<EventStreamClient>> streams;
    for (int i = 0; i < 3; ++i) {
        streams.push_back(std::make_unique<EventStreamClient>(server->Port()));
        ASSERT_TRUE(streams.back()->NextEvent(2s));
    }
    EXPECT_EQ(server->OpenStreams(), 3u);
    // The port is kept before Stop so that the last request can try the same port once the server
    // is gone.
    const unsigned port = server->Port();
    const auto stopping = std::chrono::steady_clock::now();
    server->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 1s);
    // Each stream must be ended by the server within a second, not merely left idle.
    for (auto& stream : streams) EXPECT_TRUE(stream->EndsWithin(1s));
    EXPECT_EQ(server->OpenStreams(), 0u);
    // HttpGet gives status 0 when no HTTP answer comes back, as it does for the refused
    // connections in the attack tests.
    EXPECT_EQ(HttpGet(port, "/overlay").status, 0);  // nobody listens any more
}

TEST_F(LiveServerTest, StreamsBeyondTheLimitAreRefusedAndPagesStillServed) {
    LiveServerOptions options;
    options.maxStreams = 2;
    const auto server = StartServer(options);
    Publish(*server);
    EventStreamClient first(server->Port());
    EventStreamClient second(server->Port());
    ASSERT_TRUE(first.NextEvent(2s));
    ASSERT_TRUE(second.NextEvent(2s));
    EventStreamClient third(server->Port());
    // The third stream is answered 503 and gets no event. An ordinary request still gets 200, so
    // pages do not count against the stream limit.
    EXPECT_FALSE(third.NextEvent(500ms));
    EXPECT_THAT(third.Raw(), HasSubstr(" 503 "));
    EXPECT_EQ(HttpGet(server->Port(), "/standings.json").status, 200);
}

// The second server is built directly rather than through StartServer, so its options keep the
// first server's port. Start must then fail with an error that names that port.
TEST_F(LiveServerTest, APortInUseIsReported) {
    const auto first = StartServer();
    LiveServerOptions options;
    options.port = first->Port();
    CLiveServer second(options);
    std::string error;
    EXPECT_FALSE(second.Start(error));
    EXPECT_THAT(error, HasSubstr(std::to_string(first->Port())));
}

}  // namespace
}  // namespace norvalo
