#include "platform/JoinedLines.h"
#include "platform/RegularFile.h"

#include "tests/document/TempDir.h"
#include "tests/platform/Fifo.h"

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
        EXPECT_FALSE(readJoinedLines(path, text)) << path;
        EXPECT_EQ(text, "") << path;
        std::FILE* file = openRegularFile(path);
        EXPECT_EQ(file, nullptr) << path;
        if (file != nullptr)
            std::fclose(file);
    }
    EXPECT_FALSE(fifo.waitedOn());

    std::string text;
    ASSERT_TRUE(readJoinedLines(dir.path("site.qvi"), text));
    EXPECT_EQ(text, "<a></a>");
}
