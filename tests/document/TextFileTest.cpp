#include "document/TextFile.h"

#include "tests/document/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

TEST(TextFile, JoinsLinesDroppingLineBreaksAndTheirCarriageReturns)
{
    struct Case {
        const char* bytes;
        const char* joined;
    } cases[] = {
        {"<a>\n\t<b>1</b>\n</a>\n", "<a>\t<b>1</b></a>"},
        {"<a>\r\n\t<b>1</b>\r\n</a>\r\n", "<a>\t<b>1</b></a>"},
        {"<a>1</a>", "<a>1</a>"},
        {"<a>1</a>\r", "<a>1</a>"},
        {"x\ry\n", "x\ry"},           // a CR inside a line is kept
        {"trailing blank \nnext", "trailing blank next"},
        {"", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        TempDir::write(dir.path("in.txt"), c.bytes);
        std::string text = "stale";
        ASSERT_TRUE(TextFile::readJoined(dir.path("in.txt"), text)) << c.bytes;
        EXPECT_EQ(c.joined, text) << c.bytes;
    }
}

TEST(TextFile, ReadingAMissingFileFails)
{
    TempDir dir;
    std::string text;
    EXPECT_FALSE(TextFile::readJoined(dir.path("missing.xml"), text));
}

TEST(TextFile, SaveCreatesOrReplacesTheFileAndLeavesNothingElse)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(TextFile::writeAtomic(dir.path("a.qvi"), "first\n", error));
    EXPECT_EQ("first\n", TempDir::read(dir.path("a.qvi")));
    ASSERT_TRUE(TextFile::writeAtomic(dir.path("a.qvi"), "second\xe9\n", error));
    EXPECT_EQ("second\xe9\n", TempDir::read(dir.path("a.qvi")));
    EXPECT_EQ(1u, dir.entryCount());
    EXPECT_TRUE(error.empty());
}

TEST(TextFile, SaveKeepsThePermissionsOfTheReplacedFile)
{
    TempDir dir;
    std::string error;
    TempDir::write(dir.path("a.qvi"), "old");
    ::chmod(dir.path("a.qvi").c_str(), 0640);
    ASSERT_TRUE(TextFile::writeAtomic(dir.path("a.qvi"), "new", error));
    struct stat st;
    ASSERT_EQ(0, ::stat(dir.path("a.qvi").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);
}

TEST(TextFile, SaveThroughASymbolicLinkReplacesTheFileItNames)
{
    TempDir dir;
    std::string error;
    TempDir::write(dir.path("real.qvi"), "old");
    std::filesystem::create_symlink(dir.path("real.qvi"), dir.path("link.qvi"));
    ASSERT_TRUE(TextFile::writeAtomic(dir.path("link.qvi"), "new", error));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.qvi")));
    EXPECT_EQ("new", TempDir::read(dir.path("real.qvi")));
}

TEST(TextFile, SaveThatCannotCreateItsFileFailsAndLeavesTheFolderAsItWas)
{
    TempDir dir;
    TempDir::write(dir.path("file"), "a regular file, not a folder");
    const std::string paths[] = {dir.path("file/x.qvi"), dir.path("missing/x.qvi")};
    for (const std::string& path : paths) {
        std::string error;
        EXPECT_FALSE(TextFile::writeAtomic(path, "text", error));
        EXPECT_EQ("I couldn't open file for write: \n" + path, error);
    }
    EXPECT_EQ(1u, dir.entryCount());
}

TEST(TextFile, SaveThatCannotWriteEverythingKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.path("a.qvi");
    TempDir::write(path, "old contents");
    std::string error;
    {
        FileSizeLimit limit;
        EXPECT_FALSE(TextFile::writeAtomic(path, std::string(1000, 'x'), error));
    }
    EXPECT_EQ("I couldn't write file: \n" + path, error);
    EXPECT_EQ("old contents", TempDir::read(path));
    EXPECT_EQ(1u, dir.entryCount());
}

TEST(TextFile, SaveOnAFullDeviceReportsTheWriteFailure)
{
    std::string error;
    EXPECT_FALSE(TextFile::writeAtomic("/dev/full", "text", error));
    EXPECT_EQ("I couldn't write file: \n/dev/full", error);
    struct stat st;
    ASSERT_EQ(0, ::stat("/dev/full", &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}
