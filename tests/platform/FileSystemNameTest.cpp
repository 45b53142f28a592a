// Paths are Windows-1252 text inside the program and UTF-8 on the file
// system: the conversion both ways, and the file operations of the platform
// layer on a folder whose name is not ASCII.

#include "platform/DirectoryListing.h"
#include "platform/FileSystemName.h"
#include "platform/JoinedLines.h"
#include "tests/platform/AccentedNames.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class AccentedFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        base = fs::temp_directory_path() / ("kestrin-names-" + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base / WebUtf8);
    }
    void TearDown() override { fs::remove_all(base); }

    // The folder as the program names it.
    std::string folder() const { return base.string() + "/" + Web1252; }
    void write(const std::string& utf8Name, const std::string& contents) const
    {
        std::ofstream(base / WebUtf8 / utf8Name, std::ios::binary) << contents;
    }

    fs::path base;
};

} // namespace

TEST(FileSystemName, EveryWindows1252ByteHasOneUtf8SpellingAndComesBack)
{
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"plain/site.qvi", "plain/site.qvi"},
        {"w\xe9" "b", "w\xc3\xa9" "b"},                  // é
        {"\xf1\xfc\xc7", "\xc3\xb1\xc3\xbc\xc3\x87"},  // ñ ü Ç
        {"\x80", "\xe2\x82\xac"},                        // the euro sign
        {"\x9f", "\xc5\xb8"},                            // Ÿ
        {"\x81", "\xc2\x81"},                            // a byte the code page leaves undefined
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toFileSystemName(c.text), c.name) << c.text;
        std::string back;
        EXPECT_TRUE(fromFileSystemName(c.name, back)) << c.text;
        EXPECT_EQ(back, c.text);
    }
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    std::string back;
    EXPECT_TRUE(fromFileSystemName(toFileSystemName(all), back));
    EXPECT_EQ(back, all);
}

TEST(FileSystemName, NamesTheProgramCannotHoldAreRefusedWithAStandIn)
{
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"\xc5\x82.htm", "?.htm"},            // ł, outside the code page
        {"a\xe4\xb8\xad" "b", "a?b"},           // a CJK character
        {"\xf0\x9f\x98\x80", "?"},            // outside the basic plane
        {"bad\xe9" "byte", "bad?byte"},         // not UTF-8 at all
        {"\xc0\xaf", "??"},                   // an overlong '/'
        {"\xed\xa0\x80", "???"},              // a surrogate
        {"cut\xc3", "cut?"},
    };
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_FALSE(fromFileSystemName(c.name, shown)) << c.shown;
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(AccentedFolder, ReadsAFileUnderAFolderNamedOutsideAscii)
{
    write("site.qvi", "<a>\n</a>\n");
    std::string text;
    ASSERT_EQ(readJoinedLines(folder() + "/site.qvi", text, MaxWholeFileBytes), WholeFile::Read);
    EXPECT_EQ(text, "<a></a>");

    std::FILE* file = openFile(folder() + "/new\xe9.txt", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(fs::exists(base / WebUtf8 / "new\xc3\xa9.txt"));
}

TEST_F(AccentedFolder, ListsNamesAsTheProgramKeepsThemAndLeavesOutThoseItCannot)
{
    write("A1-2.xml", "");
    write("\xc3\x91" "-1.xml", "");      // Ñ
    write("\xc5\x81" "-1.xml", "");      // Ł: no Windows-1252 byte
    const std::vector<std::string> names = listDirectory(folder(), "*-*.xml");
    EXPECT_EQ(names, (std::vector<std::string>{"A1-2.xml", "\xd1-1.xml"}));
}
