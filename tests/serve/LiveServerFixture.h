#pragma once
// A live page server on 127.0.0.1 (a free port) over a small evening's team play, for the tests
// that talk to it over real sockets.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "serve/LiveServer.h"
#include "serve/LiveSnapshot.h"
#include "support/CompetitionBuilder.h"
#include "support/SmallEvening.h"
#include "support/SourceTree.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo::test {

class LiveServerFixture : public testing::Test {
protected:
    LiveServerFixture() {
        SetSmallEveningRules(settings);
        settings.SetStyleSheetFile(SourceTreePath("data/data/teamlaystyles.css").wstring());
    }

    // Both style sheets default to the shipped one.
    std::unique_ptr<CLiveServer> StartServer(LiveServerOptions options = {}) {
        options.address = "127.0.0.1";
        options.port = 0;
        if (options.overlayStyleSheet.empty()) options.overlayStyleSheet = ShippedStyleSheet();
        if (options.shippedStyleSheet.empty()) options.shippedStyleSheet = ShippedStyleSheet();
        auto server = std::make_unique<CLiveServer>(options);
        std::string error;
        EXPECT_TRUE(server->Start(error)) << error;
        return server;
    }

    static std::filesystem::path ShippedStyleSheet() { return SourceTreePath("data/data/liveoverlay.css"); }

    void Publish(CLiveServer& server) { server.Publish(MakeLiveSnapshot(teamPlay, ++version, "run1")); }

    CTeamPlaySettings settings;
    CTeamPlay teamPlay{&settings};
    CompetitionBuilder games;
    uint64_t version = 0;
};

}  // namespace norvalo::test
