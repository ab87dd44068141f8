// The live standings server attacked by real clients on 127.0.0.1: connections that trickle their
// headers and never end them (slow-loris), event streams that are opened and never read, more
// connections than the limits allow, Host headers that are not one clear name, and an overlay style
// sheet setting that names a device, a named pipe, a folder or a huge file. Pages stay quick for a
// fresh client through all of it, and nothing reads without end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LiveServerFixture.h"
#include "platform/FileDescriptor.h"
#include "serve/LiveServer.h"
#include "serve/LiveSnapshot.h"
#include "support/CompetitionBuilder.h"
#include "support/HttpClient.h"
#include "support/HttpFlood.h"
#include "support/LogCapture.h"
#include "support/SmallEvening.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::EventStreamClient;
using test::HttpGet;
using ::testing::HasSubstr;

class LiveServerAttackTest : public test::LiveServerFixture {};

// How long a fresh client waits for a whole answer.
template <typename Request>
Clock::duration Timed(Request request) {
    const auto start = Clock::now();
    request();
    return Clock::now() - start;
}

TEST_F(LiveServerAttackTest, PagesStayQuickUnderTricklingConnectionsAndIdleStreams) {
    const auto server = StartServer();
    Publish(*server);
    std::vector<std::unique_ptr<EventStreamClient>> idle;  // opened, never read
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<EventStreamClient>(server->Port()));
    test::TricklingClients loris(server->Port(), 300);
    ASSERT_EQ(loris.Connected(), 300u);
    loris.Trickle();
    for (const char* path : {"/standings.json", "/overlay", "/overlay.css"}) {
        SCOPED_TRACE(path);
        test::HttpResponse response;
        const auto took = Timed([&] { response = HttpGet(server->Port(), path); });
        EXPECT_EQ(response.status, 200);
        EXPECT_LT(took, 200ms);
        loris.Trickle();
    }
    // A page that follows the stream gets the next game's standings within a second.
    EventStreamClient reader(server->Port());
    ASSERT_TRUE(reader.NextEvent(1s));
    test::PlaySmallEvening(games, teamPlay);
    const auto published = Clock::now();
    Publish(*server);
    const auto event = reader.NextEvent(1s);
    ASSERT_TRUE(event);
    EXPECT_LT(Clock::now() - published, 1s);
    EXPECT_EQ(nlohmann::json::parse(*event)["games"], 2);
    EXPECT_EQ(server->OpenStreams(), 101u);
    const auto stopping = Clock::now();
    server->Stop();
    EXPECT_LT(Clock::now() - stopping, 1s);
}

// However its bytes trickle in, a request has a deadline counted from its connection's start.
TEST_F(LiveServerAttackTest, ARequestMustArriveWholeWithinItsDeadline) {
    LiveServerOptions options;
    options.requestDeadline = 600ms;
    const auto server = StartServer(options);
    Publish(*server);
    const auto opened = Clock::now();
    test::TricklingClients loris(server->Port(), 3);
    const int silent = test::ConnectLoopback(server->Port());
    ASSERT_GE(silent, 0);
    while (Clock::now() - opened < 3s && (loris.OpenCount() > 0 || test::ConnectionOpen(silent))) {
        loris.Trickle();
        std::this_thread::sleep_for(50ms);
    }
    const auto closed = Clock::now() - opened;
    EXPECT_EQ(loris.OpenCount(), 0u);
    EXPECT_FALSE(test::ConnectionOpen(silent));
    EXPECT_GE(closed, 500ms);
    EXPECT_LT(closed, 1500ms);
    ::close(silent);
    // A request that comes in pieces within the deadline is answered.
    const int pieces = test::ConnectLoopback(server->Port());
    ASSERT_TRUE(test::SendAll(pieces, "GET /standings.json HTTP/1.1\r\n"));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(test::SendAll(pieces, "Host: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_EQ(test::ReadHttpResponse(pieces).status, 200);
}

// Streams hold their connections; a new connection beyond a limit is closed at once, while another
// client address is still served when only the first address is at its limit.
TEST_F(LiveServerAttackTest, ConnectionsAreLimitedPerAddressAndInAll) {
    struct Case {
        const char* name;
        size_t perAddress;
        size_t inAll;
        int otherAddressStatus;
    };
    const Case cases[] = {
        {"per address", 3, 100, 200},
        {"in all", 100, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveServerOptions options;
        options.maxConnectionsPerAddress = c.perAddress;
        options.maxConnections = c.inAll;
        const auto server = StartServer(options);
        Publish(*server);
        std::vector<std::unique_ptr<EventStreamClient>> streams;
        for (int i = 0; i < 3; ++i) {
            streams.push_back(std::make_unique<EventStreamClient>(server->Port()));
            ASSERT_TRUE(streams.back()->NextEvent(2s));
        }
        test::HttpResponse refused;
        const auto took = Timed([&] { refused = HttpGet(server->Port(), "/standings.json"); });
        EXPECT_EQ(refused.status, 0);
        EXPECT_LT(took, 500ms);
        EXPECT_EQ(HttpGet(server->Port(), "/standings.json", "127.0.0.1", "127.0.0.2").status, c.otherAddressStatus);
        streams.pop_back();
        // The place a stream left is free again once the server has seen it go.
        int status = 0;
        for (const auto end = Clock::now() + 3s; status != 200 && Clock::now() < end; std::this_thread::sleep_for(20ms))
            status = HttpGet(server->Port(), "/standings.json").status;
        EXPECT_EQ(status, 200);
    }
}

// At a limit, the oldest connection still waiting for its request makes room for a new one: a
// trickling client cannot keep a fresh one out.
TEST_F(LiveServerAttackTest, AConnectionStillWaitingForItsRequestGivesWayToANewOne) {
    LiveServerOptions options;
    options.maxConnectionsPerAddress = 4;
    const auto server = StartServer(options);
    Publish(*server);
    test::TricklingClients loris(server->Port(), 4);
    ASSERT_EQ(loris.OpenCount(), 4u);
    EXPECT_EQ(HttpGet(server->Port(), "/standings.json").status, 200);
    EXPECT_FALSE(loris.IsOpen(0));
    for (size_t i = 1; i < 4; ++i) EXPECT_TRUE(loris.IsOpen(i)) << i;
}

// Two Host headers could be judged one by this server and the other by a proxy in front of it; a NUL
// could end the name for one reader and not for another.
TEST_F(LiveServerAttackTest, AHostThatIsNotOneClearNameIsRefused) {
    const auto server = StartServer();
    Publish(*server);
    struct Case {
        const char* name;
        std::string hostLines;
        int status;
    };
    const Case cases[] = {
        {"one loopback name", "Host: 127.0.0.1\r\n", 200},
        {"loopback first, another site second", "Host: 127.0.0.1\r\nHost: evil.example\r\n", 400},
        {"another site first, loopback second", "Host: evil.example\r\nHost: 127.0.0.1\r\n", 400},
        {"the same name twice", "Host: 127.0.0.1\r\nHost: 127.0.0.1\r\n", 400},
        {"a NUL after the loopback name", std::string("Host: 127.0.0.1\0.evil.example\r\n", 32), 400},
        {"no Host at all", "", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = test::HttpExchange(
            server->Port(), "GET /standings.json HTTP/1.1\r\n" + c.hostLines + "Connection: close\r\n\r\n");
        EXPECT_EQ(response.status, c.status);
        if (c.status != 200) {
            EXPECT_THAT(response.body, ::testing::Not(HasSubstr("teams")));
        }
    }
}

class OverlayStyleSheetTest : public LiveServerAttackTest {
protected:
    OverlayStyleSheetTest() {
        pipe = folder.Path() / "putki.css";
        EXPECT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
        huge = folder.Write("iso.css", "");
        std::filesystem::resize_file(huge, kMaxEmbeddedFileBytes + 1);  // sparse: costs no disk
        std::filesystem::create_directory(folder.Path() / "kansio.css");
        // Its owner keeps it from others; a program that runs as root could still read it.
        secret = folder.Write("salainen.css", "body { color: red; }\n");
        std::filesystem::permissions(secret, std::filesystem::perms(0600));
    }

    static std::string Shipped() { return test::ReadFile(ShippedStyleSheet()); }

    test::TempFolder folder;
    std::filesystem::path pipe;
    std::filesystem::path huge;
    std::filesystem::path secret;
};

// The style sheet is read at every request, through the same checks as the results page's: what is
// not a plain file of a sensible size is never read, and the shipped style sheet is served instead.
TEST_F(OverlayStyleSheetTest, OneThatCannotBeServedGivesWayToTheShippedOne) {
    const struct {
        const char* name;
        std::filesystem::path path;
        const char* reason;
    } cases[] = {
        {"device without end", "/dev/zero", "Is a device"},
        {"named pipe", pipe, "Is a named pipe"},
        {"folder", folder.Path() / "kansio.css", "Is a directory"},
        {"over the size limit", huge, "File too large"},
        {"kept from others", secret, "Not readable by every user, so not shown to others"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::AppLogCapture log;
        LiveServerOptions options;
        options.overlayStyleSheet = c.path;
        const auto server = StartServer(options);
        test::HttpResponse response;
        const auto took = Timed([&] { response = HttpGet(server->Port(), "/overlay.css"); });
        EXPECT_LT(took, 2s);
        EXPECT_EQ(response.status, 200);
        EXPECT_TRUE(response.body == Shipped()) << response.body.size() << " bytes";
        EXPECT_TRUE(log.Contains("The overlay's style sheet " + c.path.string() + " cannot be served")) << log.Text();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Text();
        const auto stopping = Clock::now();
        server->Stop();
        EXPECT_LT(Clock::now() - stopping, 1s);
    }
}

TEST_F(OverlayStyleSheetTest, OneThatStopsBeingValidIsReplacedUntilItIsValidAgain) {
    test::AppLogCapture log;
    const auto own = folder.Write("oma.css", "body { color: red; }\n");
    LiveServerOptions options;
    options.overlayStyleSheet = own;
    const auto server = StartServer(options);
    EXPECT_EQ(HttpGet(server->Port(), "/overlay.css").body, "body { color: red; }\n");

    std::filesystem::resize_file(own, kMaxEmbeddedFileBytes + 1);
    for (int request = 0; request < 2; ++request) {
        const auto body = HttpGet(server->Port(), "/overlay.css").body;
        EXPECT_TRUE(body == Shipped()) << body.size() << " bytes";
    }
    // Said once when it stops, not at every request.
    const std::string cannot = "The overlay's style sheet " + own.string() + " cannot be served (File too large)";
    const std::string log1 = log.Text();
    EXPECT_EQ(log1.find(cannot), log1.rfind(cannot)) << log1;
    EXPECT_NE(log1.find(cannot), std::string::npos) << log1;

    std::filesystem::resize_file(own, 0);
    folder.Write("oma.css", "body { color: blue; }\n");
    EXPECT_EQ(HttpGet(server->Port(), "/overlay.css").body, "body { color: blue; }\n");
    EXPECT_TRUE(log.Contains("The overlay's style sheet " + own.string() + " is served again")) << log.Text();
}

}  // namespace
}  // namespace norvalo
