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

// A file named on the command line that the program could not write back
// under its own name is not opened under another one.
TEST(MyApp, CommandLineNamesOutsideWindows1252AreRefusedByName)
{
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    const wxString refused = wxString::FromUTF8("/path/\xe6\x97\xa5\xe6\x9c\xac/demo.qvi");
    const std::vector<std::string> files =
        MyApp::commandLineFiles("/start", {refused, "site.qvi", wxString::FromUTF8("/caf\xc3\xa9.qvi")});
    EXPECT_EQ(files, (std::vector<std::string>{"/start/site.qvi", "/caf\xe9.qvi"}));
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].shownMessage,
              "I couldn't use this name, it has characters outside Windows-1252: \n" + refused);
}
