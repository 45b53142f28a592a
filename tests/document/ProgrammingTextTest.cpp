/*
 * Checks the plain text listing of an installation, both as strings built in memory and as a file
 * written to disk. Model definitions are looked up relative to the working directory, so a test
 * that loads a model first enters a folder holding models/ through WorkingFolder. The text is then
 * compared byte for byte, including tabs and blank lines, and failed exports are checked for their
 * message and for the file they must not touch.
 */
#include "document/ProgrammingText.h"

#include "document/CInstalacio.h"
#include "tests/document/SampleSites.h"
#include "tests/document/TempDir.h"

#include <gtest/gtest.h>


TEST(ProgrammingText, ExportsClientDataCodesAndFlashContents)
{
    // This has to come before buildTinySite, which loads the TINY model relative to the working
    // directory.
    WorkingFolder folder(documentFixtures());
    TempDir dir;
    CInstalacio site;
    buildTinySite(site);
    site.setPath("site.qvi");
    std::string error;
    ASSERT_TRUE(ProgrammingText::exportText(site, dir.path("site.txt"), error)) << error;
    EXPECT_EQ(TempDir::read(documentFixtures() + "/tiny.txt"), TempDir::read(dir.path("site.txt")));
    // The export is no save: the installation keeps its path and changes.
    EXPECT_EQ("site.qvi", site.getPath());
    EXPECT_TRUE(site.isModified());
}

TEST(ProgrammingText, ValuesLineUpAfterDescriptionsOfUpToSixTabStops)
{
    // The tab count follows from the description alone, as 6 - length / 8 and never below zero;
    // the "1 - " prefix and the ": " are not counted. A length of 39 gives 6 - 4 = 2 tabs, and 48
    // or more gives none.
    struct Case {
        size_t length;
        size_t tabs;
    } cases[] = {{0, 6}, {7, 6}, {8, 5}, {15, 5}, {16, 4}, {31, 3}, {39, 2}, {40, 1}, {47, 1}, {48, 0}, {70, 0}};

    TempDir dir;
    std::filesystem::create_directory(dir.path("models"));
    // The model holds one code per case, with the length in its id ("c39"), so the loop below can
    // find each code again.
    std::string model = "<model id=\"TABS\" versio=\"1\">\n\t<grup id=\"g\">\n\t\t<descr>g</descr>\n";
    for (const Case& c : cases)
        model += "\t\t<codi id=\"c" + std::to_string(c.length) + "\">\n\t\t\t<descr>" + std::string(c.length, 'd')
            + "</descr>\n\t\t\t<tipus>decimal</tipus>\n\t\t\t<kpaddress>1</kpaddress>\n\t\t</codi>\n";
    model += "\t</grup>\n</model>\n";
    TempDir::write(dir.path("models/TABS-1.xml"), model);
    // Declared after the TempDir, so it is destroyed first and the working directory is restored
    // before the folder is removed.
    WorkingFolder folder(dir.path(""));

    CInstalacio site;
    ASSERT_TRUE(site.setMainComponent("0", "TABS", "1", "5"));
    std::string text;
    EXPECT_TRUE(ProgrammingText::componentToText(site.getMainComponent(), text));
    std::string expected = "TABS versi\xf3n 1\nBus Address: 5\n";
    for (const Case& c : cases) {
        CCodi* code = site.getMainComponent().findCode("c" + std::to_string(c.length));
        // The value comes from the code itself, so only the layout around it is under test.
        expected += "1 - " + std::string(c.length, 'd') + ": " + std::string(c.tabs, '\t') + code->getValue() + "\n";
    }
    expected += "\n";
    EXPECT_EQ(expected, text);
}

TEST(ProgrammingText, HeadingShowsWhatIsKnownOfTheModel)
{
    // The version part brings its own leading space, so a version without a model id gives a line
    // that starts with a blank.
    struct Case {
        const char* model;
        const char* version;
        const char* heading;
    } cases[] = {{"KX", "2", "KX versi\xf3n 2\n"}, {"KX", "", "KX\n"}, {"", "", "\n"}, {"", "3", " versi\xf3n 3\n"}};
    for (const Case& c : cases) {
        CModel component;
        component.setModelId(c.model);
        component.setVersion(c.version);
        component.setBusDir("1F");
        // Old content shows that the text is replaced, not appended to.
        std::string text = "stale";
        ProgrammingText::componentToText(component, text);
        EXPECT_EQ(std::string(c.heading) + "Bus Address: 1F\n\n", text);
    }

    // An installation without a main panel model still lists its client lines.
    CInstalacio site;
    std::string text;
    EXPECT_TRUE(ProgrammingText::installationToText(site, text));
    // After the client lines and their blank line comes an empty heading line, then the bus
    // address, the blank line that ends the component and one more that ends the installation.
    EXPECT_EQ("Installation name: \nClient name: \nClient address: \nClient phone number: \nClient e-mail: \n\n"
              "\nBus Address: \n\n\n",
              text);
}

TEST(ProgrammingText, AFailedExportKeepsTheOldFile)
{
    TempDir dir;
    CInstalacio site;
    // A regular file in the place of a folder makes the open fail whatever rights the user has.
    TempDir::write(dir.path("file"), "a file, not a folder");
    std::string error;
    EXPECT_FALSE(ProgrammingText::exportText(site, dir.path("file/site.txt"), error));
    EXPECT_EQ("I couldn't open file for write: \n" + dir.path("file/site.txt"), error);

    TempDir::write(dir.path("site.txt"), "older export");
    {
        FileSizeLimit limit;
        EXPECT_FALSE(ProgrammingText::exportText(site, dir.path("site.txt"), error));
    }
    EXPECT_EQ("I couldn't write file: \n" + dir.path("site.txt"), error);
    EXPECT_EQ("older export", TempDir::read(dir.path("site.txt")));
}
