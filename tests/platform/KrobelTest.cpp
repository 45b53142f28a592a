// The web-server image compiler library, called the way the web-server row
// calls it: header, file table and contents of the images it packs, and the
// failures that must leave an older image alone.

#include "platform/DynamicLibrary.h"
#include "tests/platform/AccentedNames.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using CompileFunction = int (*)(int, int, int, const char*, const char*, const char*);

// Reads four bytes as a little-endian number: the loop starts at the highest byte, at + 3, and
// shifts it up as the lower ones come in. Bytes 00 01 00 00 give 256. The bytes from at to at + 3
// must lie inside the string.
uint32_t u32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Without the cast a byte above 0x7F would be sign-extended where char is signed, and
        // would set the bits already gathered above it.
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

// Each test gets a fresh folder tree and its own loaded library. The folder carries the process
// number, so test processes running at once keep apart, and tests within one process reuse the
// same path in turn.
class KrobelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, so no test calls through a null
        // compile.
        ASSERT_TRUE(library.open(KESTRIN_KROBEL)) << library.getLastError();
        // The cast is unchecked: CompileFunction has to match the exported function's parameters
        // exactly, three ints and then three C strings.
        compile = reinterpret_cast<CompileFunction>(library.symbol("Compile"));
        ASSERT_NE(compile, nullptr);
        root = fs::temp_directory_path() / ("kestrin-krobel-" + std::to_string(getpid()));
        // Clears what a broken-off run with the same process number may have left.
        fs::remove_all(root);
        fs::create_directories(root / "site");
    }
    void TearDown() override { fs::remove_all(root); }

    void writeFile(const fs::path& path, const std::string& contents)
    {
        fs::create_directories(path.parent_path());
        // Binary mode keeps NUL and newline bytes as given. The temporary stream closes at the end
        // of the statement, so the file is complete before the compiler reads it.
        std::ofstream(path, std::ios::binary) << contents;
    }
    // A missing file reads as an empty string, so comparing with "older image" also catches an
    // image that was deleted.
    std::string readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Mode and options stay 0, the values that are not reserved; the third argument asks for a log
    // and is 1 just when a log path is given.
    int run(const fs::path& folder, const fs::path& image, const char* log = nullptr)
    {
        return compile(0, 0, log != nullptr ? 1 : 0, folder.c_str(), image.c_str(), log);
    }

    // The table of an image: name -> contents, checked against the header.
    std::map<std::string, std::string> unpack(const std::string& image)
    {
        std::map<std::string, std::string> files;
        // The checks here are EXPECT because gtest's ASSERT returns without a value, which a
        // function returning a map cannot do.
        EXPECT_GE(image.size(), 48u);
        const uint32_t fatSize = u32(image, 16);
        const uint32_t count = u32(image, 20);
        // The table has one entry more than there are files: 3 files give 4 * 64 = 256 bytes.
        EXPECT_EQ(fatSize, (count + 1) * 64);
        EXPECT_EQ(image.substr(48 + count * 64, 64), std::string(64, '\0')) << "closing entry";
        // Header, table and contents make up the whole image, with no padding: 48 + 256 + 26 = 330
        // bytes for the three files of the first test.
        EXPECT_EQ(image.size(), 48u + fatSize + u32(image, 24));
        // Sectors of 4096 bytes, rounded up: 330 bytes count as 1.
        EXPECT_EQ(u32(image, 28), (image.size() + 4095) / 4096);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t at = 48 + i * 64;
            const uint32_t offset = u32(image, at);
            const uint32_t length = u32(image, at + 4);
            // Widening offset first keeps the sum from wrapping at 32 bits where size_t is larger,
            // which would let a wild offset pass.
            EXPECT_LE(48 + size_t(offset) + length, image.size());
            // An entry is offset, length, then the name from byte 8 up to its NUL.
            const std::string name(image.c_str() + at + 8);
            // 64 - 8 leaves 56 bytes for the name, one of them for the NUL.
            EXPECT_LT(name.size(), 56u);
            files[name] = image.substr(48 + offset, length);
        }
        return files;
    }

    DynamicLibrary library;
    CompileFunction compile = nullptr;
    fs::path root;
};

TEST_F(KrobelTest, PacksEveryFileOfTheFolderTreeBehindHeaderAndTable)
{
    writeFile(root / "site/index.htm", "<html>home</html>");
    // The length is given because the text holds a NUL, where a plain C string would end.
    writeFile(root / "site/img/logo.gif", std::string("GIF89a\0\1\2", 9));
    // An empty file still takes an entry, with length 0.
    writeFile(root / "site/css/a.css", "");
    const fs::path image = root / "web.rom";

    ASSERT_EQ(run(root / "site", image), 0);
    const std::string bytes = readFile(image);
    // Stops the test before the fixed positions below are read from an image too short to hold
    // them.
    ASSERT_GE(bytes.size(), 48u + 4 * 64);

    EXPECT_EQ(bytes.substr(0, 4), "KWEB");
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 0);
    // Day and month, hour and minute of the compile, as digits.
    for (size_t i = 8; i < 16; ++i) {
        EXPECT_TRUE(bytes[i] >= '0' && bytes[i] <= '9') << "byte " << i;
    }
    EXPECT_EQ(u32(bytes, 16), 4u * 64);
    EXPECT_EQ(u32(bytes, 20), 3u);
    EXPECT_EQ(u32(bytes, 24), 17u + 9u);
    EXPECT_EQ(u32(bytes, 28), 1u);
    EXPECT_EQ(bytes.substr(32, 16), std::string(16, '\0'));

    // Entries sorted by name; contents follow the table back to back, their
    // offsets counted from the table, where the panel's copy begins.
    EXPECT_STREQ(bytes.c_str() + 48 + 8, "css/a.css");
    EXPECT_STREQ(bytes.c_str() + 48 + 64 + 8, "img/logo.gif");
    EXPECT_STREQ(bytes.c_str() + 48 + 128 + 8, "index.htm");
    EXPECT_EQ(u32(bytes, 48), 256u);
    // The empty css/a.css moves nothing forward, so this file starts at 256 too; its 9 bytes put
    // the next at 265.
    EXPECT_EQ(u32(bytes, 48 + 64), 256u);
    EXPECT_EQ(u32(bytes, 48 + 128), 256u + 9);
    EXPECT_EQ(bytes.substr(48 + 256 + 9, 17), "<html>home</html>");

    const auto files = unpack(bytes);
    const std::map<std::string, std::string> expected = {
        {"css/a.css", ""},
        {"img/logo.gif", std::string("GIF89a\0\1\2", 9)},
        {"index.htm", "<html>home</html>"},
    };
    EXPECT_EQ(files, expected);
    EXPECT_FALSE(fs::exists(root / "web.rom.part"));
}

TEST_F(KrobelTest, SectorsCountTheWholeImage)
{
    // 48 + 128 + 3920 = 4096 exactly; one byte more needs a second sector.
    writeFile(root / "site/a", std::string(3920, 'x'));
    ASSERT_EQ(run(root / "site", root / "one.rom"), 0);
    EXPECT_EQ(u32(readFile(root / "one.rom"), 28), 1u);

    writeFile(root / "site/a", std::string(3921, 'x'));
    ASSERT_EQ(run(root / "site", root / "two.rom"), 0);
    // 48 + 128 + 3921 = 4097 bytes, and (4097 + 4095) / 4096 = 2.
    EXPECT_EQ(u32(readFile(root / "two.rom"), 28), 2u);
}

TEST_F(KrobelTest, AnEmptyFolderGivesAnImageWithoutFiles)
{
    ASSERT_EQ(run(root / "site", root / "empty.rom"), 0);
    const std::string bytes = readFile(root / "empty.rom");
    // The closing entry stands even when there is nothing to list.
    ASSERT_EQ(bytes.size(), 48u + 64);
    EXPECT_EQ(u32(bytes, 16), 64u);
    EXPECT_EQ(bytes.substr(48), std::string(64, '\0'));
    EXPECT_EQ(u32(bytes, 20), 0u);
    EXPECT_EQ(u32(bytes, 24), 0u);
    EXPECT_EQ(u32(bytes, 28), 1u);
}

TEST_F(KrobelTest, AnImageSavedIntoItsSourceFolderIsNotPackedAgain)
{
    writeFile(root / "site/index.htm", "home");
    const fs::path image = root / "site/web.rom";
    ASSERT_EQ(run(root / "site", image), 0);
    // The first run leaves web.rom inside the source folder; this one finds it there and must pass
    // it over.
    ASSERT_EQ(run(root / "site", image), 0);
    const auto files = unpack(readFile(image));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "index.htm");
}

TEST_F(KrobelTest, FailuresReturnTheirNumberAndLeaveTheOlderImage)
{
    const fs::path image = root / "web.rom";
    writeFile(image, "older image");
    // One character too long for the table. It is present during the -1 and -2 cases as well,
    // which must still give their own numbers.
    writeFile(root / "site" / std::string(56, 'n'), "x");
    struct Case {
        const char* what;
        int mode;
        int options;
        std::string folder;
        std::string output;
        int result;
    } cases[] = {
        {"reserved mode", 1, 0, (root / "site").string(), image.string(), -1},
        {"reserved options", 0, 2, (root / "site").string(), image.string(), -1},
        {"no image path", 0, 0, (root / "site").string(), "", -1},
        {"empty folder text", 0, 0, "", image.string(), -2},
        {"missing folder", 0, 0, (root / "nowhere").string(), image.string(), -2},
        {"a file, not a folder", 0, 0, image.string(), image.string(), -2},
        {"name longer than the table holds", 0, 0, (root / "site").string(), image.string(), -4},
        {"image in a missing folder", 0, 0, (root / "site").string(), (root / "no/web.rom").string(), -6},
    };
    for (const Case& c : cases) {
        if (c.result == -6) {
            // The long name has to go before this case, or -4 could come back in place of -6. The
            // folder is then empty, which is valid input.
            fs::remove(root / "site" / std::string(56, 'n'));
        }
        EXPECT_EQ(compile(c.mode, c.options, 1, c.folder.c_str(), c.output.c_str(), nullptr), c.result)
            << c.what;
        EXPECT_EQ(readFile(image), "older image") << c.what;
    }
    // Null cannot be carried by the strings of Case, so it is tried apart. A null folder gives -1,
    // whereas an empty one gives -2.
    EXPECT_EQ(compile(0, 0, 1, nullptr, image.c_str(), nullptr), -1);
    EXPECT_EQ(compile(0, 0, 1, (root / "site").c_str(), nullptr, nullptr), -1);
}

TEST_F(KrobelTest, ALongestNameFitsTheTable)
{
    writeFile(root / "site" / std::string(55, 'n'), "x");
    ASSERT_EQ(run(root / "site", root / "web.rom"), 0);
    EXPECT_EQ(unpack(readFile(root / "web.rom")).count(std::string(55, 'n')), 1u);
}

// The program passes its paths as it keeps them, in Windows-1252; the file
// system names the same files in UTF-8.
TEST_F(KrobelTest, TakesWindows1252PathsAndKeepsNamesInWindows1252)
{
    // One byte per character here, but two in UTF-8: the same name takes 110 bytes on disk, and a
    // limit counted there would refuse it.
    const std::string accents(55, '\xe9');
    writeFile(root / WebUtf8 / "\xc3\xadndex.htm", "home");
    std::string longest;
    for (int i = 0; i < 55; ++i) {
        longest += "\xc3\xa9";
    }
    writeFile(root / WebUtf8 / longest, "x");
    const std::string folder = root.string() + "/" + Web1252;
    const std::string image = root.string() + "/s\xe9.rom";
    const std::string log = root.string() + "/l\xe9.txt";

    ASSERT_EQ(compile(0, 0, 1, folder.c_str(), image.c_str(), log.c_str()), 0);
    // A name of 55 characters fits, whatever its UTF-8 length.
    const std::map<std::string, std::string> expected = {{"\xedndex.htm", "home"}, {accents, "x"}};
    EXPECT_EQ(unpack(readFile(root / "s\xc3\xa9.rom")), expected);
    // The log repeats the folder in the bytes it was passed in, not in UTF-8.
    EXPECT_NE(readFile(root / "l\xc3\xa9.txt").find("folder " + folder), std::string::npos);
}

TEST_F(KrobelTest, ANameWindows1252CannotHoldFailsAndTheLogNamesIt)
{
    const fs::path image = root / "web.rom";
    writeFile(image, "older image");
    writeFile(root / "site/index.htm", "home");
    // The literal is split before the d, which would otherwise be read as a further digit of the
    // hex escape.
    writeFile(root / "site/img/\xc5\x82\xc3\xb3" "d\xc5\xba.gif", "x");
    const fs::path log = root / "log.txt";
    EXPECT_EQ(run(root / "site", image, log.c_str()), -8);
    // Each character that has no Windows-1252 code appears as a question mark, while the \xf3
    // between them, which has one, is kept.
    EXPECT_NE(readFile(log).find("img/?\xf3" "d?.gif"), std::string::npos) << readFile(log);
    EXPECT_EQ(readFile(image), "older image");
}

TEST_F(KrobelTest, WritesTheLogOnlyWhenAsked)
{
    writeFile(root / "site/index.htm", "home");
    const fs::path log = root / "log.txt";
    ASSERT_EQ(run(root / "site", root / "web.rom"), 0);
    EXPECT_FALSE(fs::exists(log));

    ASSERT_EQ(run(root / "site", root / "web.rom", log.c_str()), 0);
    const std::string text = readFile(log);
    // A packed file is logged as its name and its length in bytes, 4 for "home".
    EXPECT_NE(text.find("index.htm 4"), std::string::npos) << text;
    EXPECT_NE(text.find("result 0"), std::string::npos) << text;

    EXPECT_EQ(run(root / "nowhere", root / "web.rom", log.c_str()), -2);
    // The earlier run logged result 0, so this text can come only from the failed one.
    EXPECT_NE(readFile(log).find("result -2"), std::string::npos);
}

// A shared site folder, or one installed read-only: the compiler can put
// nothing beside the image, but the image itself may be written, as the
// program saves an installation there.
TEST_F(KrobelTest, AnImageInAFolderThatTakesNoNewFileIsRewrittenWhereItStands)
{
    writeFile(root / "site/index.htm", "<html>home</html>");
    const fs::path out = root / "out";
    const fs::path image = out / "web.rom";
    writeFile(image, "older image");
    ::chmod(image.c_str(), 0666);
    ::chmod(root.c_str(), 0755);
    ::chmod(out.c_str(), 0555);

    // A disk that fills up during the write leaves the older image whole.
    EXPECT_TRUE(unprivileged([&] {
        FileSizeLimit limit;
        return run(root / "site", image) == -6;
    }));
    EXPECT_EQ(readFile(image), "older image");

    ASSERT_TRUE(unprivileged([&] { return run(root / "site", image) == 0; }));
    const std::map<std::string, std::string> expected = {{"index.htm", "<html>home</html>"}};
    EXPECT_EQ(unpack(readFile(image)), expected);
    // One entry means that neither attempt left a partial file beside the image.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    ::chmod(out.c_str(), 0755);
}

} // namespace
