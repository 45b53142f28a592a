#include "platform/JoinedLines.h"
#include "platform/RegularFile.h"

#include "tests/document/TempDir.h"
#include "tests/platform/Fifo.h"
#include "tests/platform/HugeFile.h"

#include <gtest/gtest.h>

#include <cstdio>

// A FIFO, a device and a folder are refused as a file that does not open:
// none is waited on, none read without end.
TEST(RegularFile, ReadsOnlyARegularFileAndNeverWaits)
{
    TempDir dir;
    Fifo fifo(dir.path("fifo.qvi"));
    ASSERT_TRUE(fifo.isMade());
    TempDir::write(dir.path("site.qvi"), "<a>\r\n</a>\n");
    for (const std::string& path : {fifo.getPath(), std::string("/dev/null"), dir.path("")}) {
        std::string text = "stale";
        EXPECT_EQ(readJoinedLines(path, text, MaxWholeFileBytes), WholeFile::NotOpened) << path;
        EXPECT_EQ(text, "") << path;
        std::FILE* file = openRegularFile(path);
        EXPECT_EQ(file, nullptr) << path;
        if (file != nullptr)
            std::fclose(file);
    }
    EXPECT_FALSE(fifo.waitedOn());

    std::string text;
    ASSERT_EQ(readJoinedLines(dir.path("site.qvi"), text, MaxWholeFileBytes), WholeFile::Read);
    EXPECT_EQ(text, "<a></a>");
}

// A file read whole is measured before it is read: up to its limit it is
// read as it stands, one byte more and it is refused with nothing read, at
// whatever size (a sparse 3 GB file costs the refusal no more than one of a
// byte past the limit).
TEST(RegularFile, AFileLargerThanItsLimitIsRefusedUnread)
{
    TempDir dir;
    const std::string path = dir.path("site.qvi");
    struct Case {
        uint64_t size;
        uint64_t limit;
        WholeFile outcome;
    } cases[] = {
        {0, 0, WholeFile::Read},
        {16, 16, WholeFile::Read},
        {17, 16, WholeFile::TooLarge},
        {65536 + 1, 65536, WholeFile::TooLarge}, // past one buffer of the reader
        {JustTooLarge, MaxWholeFileBytes, WholeFile::TooLarge},
        {ThreeGB, MaxWholeFileBytes, WholeFile::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(makeHugeFile(path, c.size, "<a>\r\n"));
        std::string bytes = "stale";
        EXPECT_EQ(readRegularFile(path, bytes, c.limit), c.outcome);
        EXPECT_EQ(bytes.size(), c.outcome == WholeFile::Read ? c.size : 0);
        std::string text = "stale";
        EXPECT_EQ(readJoinedLines(path, text, c.limit), c.outcome);
        EXPECT_EQ(text.size(), c.outcome == WholeFile::Read ? c.size - (c.size >= 5 ? 2 : 0) : 0);
    }
    EXPECT_EQ(readFailedText(path, WholeFile::TooLarge, MaxWholeFileBytes),
              "I couldn't open file for read: \n" + path +
                  "\nThe file is larger than 64 MB: no file of its kind is that large");
    EXPECT_EQ(readFailedText(path, WholeFile::NotOpened, MaxWholeFileBytes), "I couldn't open file for read: \n" + path);
}
