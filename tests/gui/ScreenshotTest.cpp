// A picture of the main window with a sample installation open, for the
// README and for looking at the layout. Saved under tests/screenshots/.

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/textctrl.h>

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
    frame->Layout();
    frame->Raise();
    flushEvents();
    frame->Update();
    flushEvents();

    const wxRect area = frame->GetScreenRect();
    wxBitmap picture(area.width, area.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    const std::filesystem::path folderPath = KESTRIN_SCREENSHOTS;
    std::filesystem::create_directories(folderPath);
    const std::string file = (folderPath / "main-window.png").string();
    ASSERT_TRUE(picture.ConvertToImage().SaveFile(file, wxBITMAP_TYPE_PNG));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
