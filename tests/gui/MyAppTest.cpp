// Start-up's own part: the program folder becomes the working directory.

#include "tests/gui/GuiHarness.h"

#include "app/MyApp.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(MyApp, EntersAProgramFolderNamedOutsideAscii)
{
    // Unpacked under a home folder such as /home/josé: config.xml, models/
    // and icons/ are found only once the folder is entered.
    ProgramFolder start;
    DialogScript noBoxes;
    std::filesystem::create_directory(start.file("K\xc3\xa9strin"));
    const std::string shown = MyApp::enterProgramFolder(start.file("K\xc3\xa9strin"));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(start.file("K\xc3\xa9strin")));
    EXPECT_EQ(shown, start.file("K\xe9strin"));
    flushEvents();
}
