// A picture of the main window with a sample installation open, for the
// README and for looking at the layout. Saved under tests/screenshots/.

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"

#include <filesystem>

namespace {

class ScreenshotTest : public FrameTest {};

TEST_F(ScreenshotTest, MainWindowWithASampleInstallation)
{
    // At the size the window opens with where the desktop does not maximise it.
    start();
    newInstallation("KX100", "2");
    toggleTool(ID_TOOL_LOG, true);
    frame->getTree()->ExpandAll();
    select("System");
    const std::string file = saveScreenshot(frame, "main-window.png");
    ASSERT_FALSE(file.empty());
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
