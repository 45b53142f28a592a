/*
 * Checks how a file meant for the panel's flash gets from disk into memory. The space is given in
 * sectors of 4096 bytes, and the path says what to read; asking for the length or the contents
 * then gives either the whole file or a refusal. Loaded contents are kept until the path changes,
 * the data is freed or a reread is asked for. ROM images also give access to their header, while
 * plain files do not.
 */
#include "model/CFitxer.h"

#include "model/CFlashGrup.h"

#include "tests/platform/Fifo.h"
#include "tests/platform/HugeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Gives each test a folder of its own, named by process and test so that runs side by side do not
// share files. The folder goes with all its contents when the test ends.
class CFitxerTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path()
            / ("kestrin-fitxer-" + std::to_string(getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // An existing file of that name is replaced, which the reload tests rely on. Binary mode keeps
    // line ends as given, and the stream closes on return, before the caller has the path read.
    std::string writeFile(const std::string& name, const Bytes& bytes)
    {
        const std::string path = (folder / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Byte i is i * 7 + 1 modulo 256: 1, 8, 15, and at i = 37 it wraps to 4. A value comes back
    // only after 256 bytes, so contents shifted by a few bytes would not compare equal.
    static Bytes pattern(size_t size)
    {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        return bytes;
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(CFitxerTest, LoadsAFileWithinItsReservedSpaceAndMarksTheEnd)
{
    // The loaded length includes one 0xFF end mark when there is room for it: 100 bytes in one
    // sector give 101. A file of 4096 bytes fills its sector and gets no mark. An empty file in no
    // sectors loads 0 bytes but still gives a pointer.
    struct Case {
        size_t fileSize;
        int32_t sectors;
        int32_t loaded;
        bool endMark;
    } cases[] = {
        {100, 1, 101, true},
        {4096, 1, 4096, false},
        {0, 1, 1, true},
        {5000, 2, 5001, true},
        {0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileSize << " bytes in " << c.sectors << " sectors");
        const Bytes contents = pattern(c.fileSize);
        CFitxer file;
        file.setLong(c.sectors);
        file.setFileName(writeFile("data.bin", contents));
        EXPECT_EQ(file.getDataLength(), c.loaded);
        const uint8_t* data = file.loadFile();
        ASSERT_NE(data, nullptr);
        const size_t payload = c.endMark ? static_cast<size_t>(c.loaded) - 1 : static_cast<size_t>(c.loaded);
        EXPECT_EQ(Bytes(data, data + payload), Bytes(contents.begin(), contents.begin() + static_cast<long>(payload)));
        if (c.endMark) {
            EXPECT_EQ(data[payload], 0xFF);
        }
    }
}

// The panel must never get the first part of a file: one larger than its
// space is not read at all, and what it would have needed is known.
TEST_F(CFitxerTest, AFileLargerThanItsSpaceIsRefusedUnreadWithItsSize)
{
    // 4097 bytes miss one sector by a single byte, and 40960 bytes compare with 8 * 4096 = 32768.
    // With 0 sectors, even 300 bytes are too many.
    struct Case {
        uint64_t fileSize;
        int32_t sectors;
        bool rom;
    } cases[] = {
        {4097, 1, false},
        {40960, 8, false},
        {300, 0, false},
        {5000, 1, true},
        // Past the size limit and past its space: the space is the reason.
        {ThreeGB, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileSize << " bytes in " << c.sectors << " sectors");
        const std::string path = (folder / "large.bin").string();
        ASSERT_TRUE(makeHugeFile(path, c.fileSize, "KWEB"));
        CFitxer file;
        file.setIndex(2);
        file.setDescr("Logo picture");
        file.setRom(c.rom);
        file.setLong(c.sectors);
        file.setFileName(path);
        EXPECT_EQ(file.getDataLength(), -1);
        EXPECT_EQ(file.loadFile(), nullptr);
        EXPECT_EQ(file.getData(), nullptr);
        EXPECT_TRUE(file.isLargerThanSpace());
        EXPECT_FALSE(file.isTooLarge());
        EXPECT_EQ(file.getFileSize(), static_cast<int64_t>(c.fileSize));
        // For 8 sectors the text gives 32768 bytes. Only a count of 1 takes the singular, so no
        // space reads as "0 sectors".
        EXPECT_EQ(file.largerThanSpaceText(),
                  "File larger than its space in the flash: " + path + "\nThe file holds " +
                      std::to_string(c.fileSize) + " bytes; the space of 2 - Logo picture holds " +
                      std::to_string(c.sectors * 4096) + " bytes (" + std::to_string(c.sectors) +
                      (c.sectors == 1 ? " sector)." : " sectors)."));

        // Room made for it, the same file loads whole.
        if (c.fileSize < 1000000) {
            // Twenty more sectors add 81920 bytes, enough for each case that gets here and its end
            // mark. The 3 GB case stays out, as its length would not fit in an int32_t. Freeing
            // the data first has the file read anew with the larger space.
            file.setLong(c.sectors + 20);
            file.freeData();
            EXPECT_EQ(file.getDataLength(), static_cast<int32_t>(c.fileSize) + 1);
            EXPECT_FALSE(file.isLargerThanSpace());
        }
    }
}

TEST_F(CFitxerTest, LoadsBytesWithoutTranslation)
{
    // Text mode could change the line ends or stop at 0x1A, and string handling would stop at
    // 0x00. The 0xFF has the value of the end mark but is data here, so the length must not be
    // found by searching for it.
    const Bytes contents = {'a', '\r', '\n', 0x1A, '\n', 0x00, 0xFF, '\r'};
    CFitxer file;
    file.setLong(1);
    file.setFileName(writeFile("text.txt", contents));
    ASSERT_EQ(file.getDataLength(), 9);
    const uint8_t* data = file.loadFile();
    EXPECT_EQ(Bytes(data, data + 8), contents);
}

TEST_F(CFitxerTest, PathChangesReloadAndCountAsEdits)
{
    CFitxer file;
    file.setLong(1);
    const std::string first = writeFile("first.bin", pattern(10));
    const std::string second = writeFile("second.bin", pattern(20));
    EXPECT_FALSE(file.isModified());
    file.setFileName(first);
    EXPECT_TRUE(file.isModified());
    EXPECT_EQ(file.getDataLength(), 11);

    // The same path keeps the loaded contents even when the disk changes.
    file.clearModified();
    // Read again, the file would now give 31. The 11 below shows that the kept contents were used.
    writeFile("first.bin", pattern(30));
    file.setFileName(first);
    EXPECT_FALSE(file.isModified());
    EXPECT_EQ(file.getDataLength(), 11);

    file.setFileName(second);
    EXPECT_EQ(file.getDataLength(), 21);
    EXPECT_TRUE(file.isModified());

    // After the data is freed, asking for the length reads the disk again. It finds the 40 bytes
    // written since, and gives 41 with the end mark.
    file.freeData();
    writeFile("second.bin", pattern(40));
    EXPECT_EQ(file.getDataLength(), 41);

    file.setSelected(true);
    file.clearModified();
    // Clearing drops the name and the selection and counts as an edit. With no name there is
    // nothing to load, hence the length of -1.
    EXPECT_TRUE(file.clearFile());
    EXPECT_EQ(file.getFileName(), "");
    EXPECT_FALSE(file.isSelected());
    EXPECT_TRUE(file.isModified());
    EXPECT_EQ(file.getDataLength(), -1);
}

// A file replaced under the same name is read as it is now, whatever an
// earlier read kept: same size, too large for its space, or gone.
TEST_F(CFitxerTest, ReadingAgainTakesTheFileAsItIsNow)
{
    CFitxer file;
    file.setLong(1);
    const std::string path = writeFile("logo.bin", pattern(100));
    file.setFileName(path);
    ASSERT_EQ(file.getDataLength(), 101);

    // The size stays at 100, so the length alone could not tell old contents from new; the
    // reversed bytes can.
    Bytes other = pattern(100);
    std::reverse(other.begin(), other.end());
    writeFile("logo.bin", other);
    EXPECT_TRUE(file.reread());
    ASSERT_EQ(file.getDataLength(), 101);
    EXPECT_EQ(Bytes(file.loadFile(), file.loadFile() + 100), other);

    // 5000 bytes exceed the single sector. The refusal must also drop the contents read before, or
    // the old logo would still be handed out.
    writeFile("logo.bin", pattern(5000));
    EXPECT_FALSE(file.reread());
    EXPECT_TRUE(file.isLargerThanSpace());
    EXPECT_EQ(file.getFileSize(), 5000);
    EXPECT_EQ(file.loadFile(), nullptr);

    // A missing file is a different failure, so the earlier "larger than its space" must not
    // linger. The name stays as it was.
    std::filesystem::remove(path);
    EXPECT_FALSE(file.reread());
    EXPECT_FALSE(file.isLargerThanSpace());
    EXPECT_EQ(file.getDataLength(), -1);
    EXPECT_EQ(file.getFileName(), path);
}

TEST_F(CFitxerTest, UnreadableFilesStayUnloaded)
{
    CFitxer file;
    file.setLong(1);
    // A plain file gives null from getData even when loaded. Only with the ROM flag does the null
    // below say something about the reading.
    file.setRom(true);
    EXPECT_EQ(file.getDataLength(), -1);
    EXPECT_EQ(file.loadFile(), nullptr);
    file.setFileName((folder / "missing.bin").string());
    EXPECT_EQ(file.getDataLength(), -1);
    EXPECT_EQ(file.getData(), nullptr);
    // A folder exists on disk but is no regular file, so it counts as unreadable too.
    file.setFileName(folder.string());
    EXPECT_EQ(file.getDataLength(), -1);
    EXPECT_EQ(file.loadFile(), nullptr);

    // Nor is a FIFO waited on (the Web server page would hang), nor a device read.
    Fifo fifo((folder / "fifo.rom").string());
    ASSERT_TRUE(fifo.isMade());
    for (const std::string& path : {fifo.getPath(), std::string("/dev/zero")}) {
        file.setFileName(path);
        EXPECT_EQ(file.getDataLength(), -1) << path;
        EXPECT_EQ(file.loadFile(), nullptr) << path;
    }
    EXPECT_FALSE(fifo.waitedOn());
}

TEST_F(CFitxerTest, RomImagesKeepTheirHeaderApart)
{
    const Bytes image = pattern(1000);
    CFitxer rom;
    rom.setRom(true);
    rom.setLong(1);
    rom.setFileName(writeFile("site.rom", image));
    EXPECT_EQ(rom.getDataLength(), 1001);
    const uint8_t* whole = rom.getData();
    ASSERT_NE(whole, nullptr);
    // Both pointers lead into one loaded image, with the payload starting right after the header.
    // The length of 1001 counts header, payload and end mark together.
    EXPECT_EQ(rom.loadFile(), whole + CFitxer::RomHeaderSize);
    EXPECT_EQ(whole[0], image[0]);

    CFitxer plain;
    plain.setLong(1);
    plain.setFileName(writeFile("plain.bin", image));
    EXPECT_EQ(plain.getData(), nullptr);
    EXPECT_EQ(plain.loadFile()[0], image[0]);

    // An image shorter than its header has neither header nor payload.
    CFitxer stub;
    stub.setRom(true);
    stub.setLong(1);
    stub.setFileName(writeFile("short.rom", pattern(10)));
    // The 10 bytes and their end mark are loaded, yet both pointers are null. A positive length is
    // therefore no promise of a usable pointer.
    EXPECT_EQ(stub.getDataLength(), 11);
    EXPECT_EQ(stub.getData(), nullptr);
    EXPECT_EQ(stub.loadFile(), nullptr);
}

TEST_F(CFitxerTest, SelectedFilesOfAGroupAddUpTheirLengths)
{
    CFlashGrup group;
    const size_t sizes[] = {100, 5000, 10};
    for (size_t i = 0; i < 3; ++i) {
        auto* file = new CFitxer;
        file->setLong(1);
        file->setFileName(writeFile("f" + std::to_string(i), pattern(sizes[i])));
        // Only the first two count at first. The 100 bytes bring an end mark, giving 101, while
        // the refused 5000 bytes are counted without one.
        file->setSelected(i != 2);
        group.addFile(file);
    }
    // The file larger than its space counts what it holds: the Send it is
    // part of starts, and refuses it by name.
    EXPECT_EQ(group.getSelectedLength(), 101 + 5000);
    // Selecting the last file adds its 10 bytes and end mark, from 5101 to 5112.
    group.getFile(2)->setSelected(true);
    EXPECT_EQ(group.getSelectedLength(), 101 + 5000 + 11);
}

TEST(CFitxer, NumbersRefuseNegativeAndOversizedValues)
{
    CFitxer file;
    EXPECT_TRUE(file.setIndex(3));
    EXPECT_FALSE(file.setIndex(-1));
    EXPECT_EQ(file.getIndex(), 3);
    EXPECT_TRUE(file.setSector(5));
    EXPECT_FALSE(file.setSector(-2));
    EXPECT_EQ(file.getSector(), 5);
    // The limit itself is allowed; one more is refused and the stored value stays.
    EXPECT_TRUE(file.setLong(CFitxer::MaxSectors));
    EXPECT_FALSE(file.setLong(CFitxer::MaxSectors + 1));
    EXPECT_FALSE(file.setLong(-1));
    EXPECT_EQ(file.getLong(), CFitxer::MaxSectors);
}
