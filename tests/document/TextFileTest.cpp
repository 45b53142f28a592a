/*
 * Tests reading and saving of text files against the real file system, links, devices and
 * permission bits included. A save must either put the whole new text in place or return false
 * with a message naming the path it was given, leaving the old contents intact. Many tests also
 * count the folder's entries, which shows that no helper file stays behind. Where permission bits
 * decide the outcome, the save runs inside unprivileged, since root is not held back by them.
 */
#include "document/TextFile.h"

#include "tests/document/TempDir.h"
#include "tests/platform/AccentedNames.h"
#include "tests/platform/Fifo.h"
#include "tests/platform/Unprivileged.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

TEST(TextFile, JoinsLinesDroppingLineBreaksAndTheirCarriageReturns)
{
    // Each LF goes, along with a CR right before it or at the very end of the text. Tabs and
    // blanks stay, so "trailing blank \nnext" keeps the blank between the words.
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
        // The old content must vanish even when the file is empty, which is the last case.
        std::string text = "stale";
        std::string error;
        ASSERT_TRUE(TextFile::readJoined(dir.path("in.txt"), text, error)) << c.bytes;
        EXPECT_EQ(c.joined, text) << c.bytes;
    }
}

TEST(TextFile, ReadingAMissingFileFails)
{
    TempDir dir;
    std::string text;
    std::string error;
    EXPECT_FALSE(TextFile::readJoined(dir.path("missing.xml"), text, error));
    EXPECT_EQ("I couldn't open file for read: \n" + dir.path("missing.xml"), error);
}

TEST(TextFile, SaveCreatesOrReplacesTheFileAndLeavesNothingElse)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(TextFile::writeAtomic(dir.path("a.qvi"), "first\n", error));
    EXPECT_EQ("first\n", TempDir::read(dir.path("a.qvi")));
    // The second save takes the replacing path, and its \xe9 must arrive as that single byte, with
    // no conversion of the contents.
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
    // The mode 0640 set above differs from the 0644 a new file gets under the common umask 022, so
    // a replacement that did not take over the old mode would be noticed.
    ASSERT_TRUE(TextFile::writeAtomic(dir.path("a.qvi"), "new", error));
    struct stat st;
    ASSERT_EQ(0, ::stat(dir.path("a.qvi").c_str(), &st));
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(0640u, st.st_mode & 0777);
}

TEST(TextFile, SaveThroughASymbolicLinkReplacesTheFileItNames)
{
    TempDir dir;
    std::string error;
    TempDir::write(dir.path("real.qvi"), "old");
    std::filesystem::create_symlink(dir.path("real.qvi"), dir.path("link.qvi"));
    ASSERT_TRUE(TextFile::writeAtomic(dir.path("link.qvi"), "new", error));
    // Renaming a new file over the link itself would turn link.qvi into a regular file and leave
    // real.qvi with the old text.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.qvi")));
    EXPECT_EQ("new", TempDir::read(dir.path("real.qvi")));
}

TEST(TextFile, SaveThatCannotCreateItsFileFailsAndLeavesTheFolderAsItWas)
{
    TempDir dir;
    TempDir::write(dir.path("file"), "a regular file, not a folder");
    // Two ways for the parent to be unusable: it is a regular file, or it does not exist.
    const std::string paths[] = {dir.path("file/x.qvi"), dir.path("missing/x.qvi")};
    for (const std::string& path : paths) {
        std::string error;
        EXPECT_FALSE(TextFile::writeAtomic(path, "text", error));
        EXPECT_EQ("I couldn't open file for write: \n" + path, error);
    }
    // Only the regular file made above is there, so the missing folder was not created along the
    // way.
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
        // The file can be opened but 1000 bytes do not fit under the limit, hence the message
        // about writing rather than the one about opening.
        EXPECT_FALSE(TextFile::writeAtomic(path, std::string(1000, 'x'), error));
    }
    EXPECT_EQ("I couldn't write file: \n" + path, error);
    EXPECT_EQ("old contents", TempDir::read(path));
    // The partly written text must not stay behind as a second entry.
    EXPECT_EQ(1u, dir.entryCount());
}

// A FIFO would hold the save until something read it, and a device is no
// file to keep: both are refused as a file that does not open, and stay.
TEST(TextFile, SaveOntoWhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    TempDir dir;
    Fifo fifo(dir.path("site.qvi"));
    ASSERT_TRUE(fifo.isMade());
    ::symlink(fifo.getPath().c_str(), dir.path("link.qvi").c_str());
    // The link leads to the FIFO, so the check has to look at the target, while the message still
    // names the link as it was passed in.
    for (const std::string& path : {fifo.getPath(), dir.path("link.qvi"), std::string("/dev/full")}) {
        std::string error;
        EXPECT_FALSE(TextFile::writeAtomic(path, "text", error)) << path;
        EXPECT_EQ("I couldn't open file for write: \n" + path, error);
    }
    EXPECT_FALSE(fifo.waitedOn());
    struct stat st;
    ASSERT_EQ(0, ::stat(fifo.getPath().c_str(), &st));
    // Still a FIFO, so the refused save did not replace it with a regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(0, ::stat("/dev/full", &st));
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // The FIFO and the link, nothing more.
    EXPECT_EQ(2u, dir.entryCount());

    std::string text;
    std::string error;
    // Reading has to refuse the FIFO as well, as opening one for reading normally blocks until a
    // writer comes.
    EXPECT_FALSE(TextFile::readJoined(fifo.getPath(), text, error));
    EXPECT_FALSE(fifo.waitedOn());
}

TEST(TextFile, SavesAndReadsUnderAFolderNamedOutsideAscii)
{
    TempDir dir;
    // The program keeps the folder as Windows-1252 text; the file system names it in UTF-8.
    std::filesystem::create_directory(dir.path(WebUtf8));
    // Names are converted, contents are not: the byte \xe9 in this file name appears on disk as
    // the UTF-8 pair \xc3\xa9, which is the name used to read it back below.
    const std::string path = dir.path(Web1252 + "/site\xe9.qvi");
    std::string error;
    ASSERT_TRUE(TextFile::writeAtomic(path, "first\n", error)) << error;
    // Saving again makes the lookup of an existing file go through the converted name too.
    ASSERT_TRUE(TextFile::writeAtomic(path, "<a>\n</a>\n", error)) << error;
    EXPECT_EQ("<a>\n</a>\n", TempDir::read(dir.path(WebUtf8 + "/site\xc3\xa9.qvi")));
    // The save leaves nothing of its own beside the file.
    EXPECT_EQ(1u, dir.entryCount(WebUtf8));
    std::string text;
    ASSERT_TRUE(TextFile::readJoined(path, text, error)) << error;
    EXPECT_EQ("<a></a>", text);
}

TEST(TextFile, SaveInAFolderThatRefusesNewFilesRewritesAWritableFileWhereItStands)
{
    // A program folder installed read-only with a writable config.xml, or a
    // shared site folder: nothing can be created beside the file.
    TempDir dir;
    const std::string folder = dir.path("site");
    std::filesystem::create_directory(folder);
    const std::string writable = folder + "/config.xml";
    const std::string locked = folder + "/locked.qvi";
    const std::string missing = folder + "/new.qvi";
    // The old text is longer on purpose: rewriting in place without cutting the file would leave
    // "new contents, longer than the new".
    TempDir::write(writable, "old contents, longer than the new");
    TempDir::write(locked, "kept");
    ::chmod(writable.c_str(), 0666);
    ::chmod(locked.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    ::chmod(dir.path("").c_str(), 0755);

    // The temporary folder was created for its owner alone, so its mode is opened to 0755 above to
    // let another user reach the site folder. The callback reports through its return value and
    // stderr instead of test macros.
    EXPECT_TRUE(unprivileged([&] {
        std::string error;
        bool ok = true;
        if (!TextFile::writeAtomic(writable, "new", error)) {
            std::fprintf(stderr, "writable file not saved: %s\n", error.c_str());
            ok = false;
        }
        // A file its owner made read-only, and a file that does not exist yet,
        // still fail as before.
        if (TextFile::writeAtomic(locked, "lost", error) || error != "I couldn't open file for write: \n" + locked) {
            std::fprintf(stderr, "read-only file: %s\n", error.c_str());
            ok = false;
        }
        if (TextFile::writeAtomic(missing, "text", error) || error != "I couldn't open file for write: \n" + missing) {
            std::fprintf(stderr, "new file: %s\n", error.c_str());
            ok = false;
        }
        return ok;
    }));
    EXPECT_EQ("new", TempDir::read(writable));
    EXPECT_EQ("kept", TempDir::read(locked));
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The two files made at the start. The folder gets its write permission back afterwards,
    // because TempDir cannot remove entries from it otherwise.
    EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    ::chmod(folder.c_str(), 0755);
}

TEST(TextFile, FailedRewriteInAFolderThatRefusesNewFilesLeavesTheOldFileAsItWas)
{
    TempDir dir;
    const std::string folder = dir.path("site");
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/site.qvi";
    ::chmod(dir.path("").c_str(), 0755);
    // The disk fills up while the new text is written: it stops past the
    // first few bytes.
    const char* const olds[] = {"old contents", ""};
    for (const char* old : olds) {
        SCOPED_TRACE(old);
        ::chmod(folder.c_str(), 0755);
        TempDir::write(path, old);
        ::chmod(path.c_str(), 0666);
        ::chmod(folder.c_str(), 0555);
        EXPECT_TRUE(unprivileged([&] {
            // Created inside the callback, so the limit covers the save but not the setup and the
            // checks around it.
            FileSizeLimit limit;
            std::string error;
            if (TextFile::writeAtomic(path, std::string(1000, 'x'), error)) {
                std::fprintf(stderr, "the save reported success\n");
                return false;
            }
            // This message shows that the file was opened and the failure came while writing.
            return error == "I couldn't write file: \n" + path;
        }));
        // With no room for a file beside it, the old one is rewritten in place, so its contents
        // have to be put back after the failure.
        EXPECT_EQ(old, TempDir::read(path));
        EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    }
    ::chmod(folder.c_str(), 0755);
}
