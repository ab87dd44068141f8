// A norvalo-cli built without the desktop layer (no Qt, no X11) takes no screenshots and says so,
// before it reads any settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/ScreenShotCommand.h"

namespace norvalo {
namespace {

TEST(ScreenShotWithoutDesktopTest, TheCommandSaysThisBuildHasNoScreenCapture) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunScreenShotCommand({"--settings", "/nonexistent/Norvalo.settings"}, out, err), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "norvalo-cli screenshot: this build of norvalo-cli has no screen capture "
                         "(it was built without the desktop layer)\n");
}

}  // namespace
}  // namespace norvalo
