// A picture of the main window with a sample installation open, for the
// README and for looking at the layout. Saved under tests/screenshots/.

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"

#include <filesystem>

namespace {

class ScreenshotTest : public FrameTest {};

TEST_F(ScreenshotTest, MainWindowWithASampleInstallation)
{
    start();
    newInstallation("KX100", "2");
    frame->SetSize(0, 0, 1024, 700);
    toggleTool(ID_TOOL_LOG, true);
    frame->getTree()->ExpandAll();
    select("System");
    const std::string file = saveScreenshot(frame, "main-window.png");
    ASSERT_FALSE(file.empty());
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
