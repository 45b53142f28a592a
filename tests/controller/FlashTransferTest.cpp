/*
 * Runs the controller's flash operations against a simulated panel and checks two things: the
 * frames the panel received and the bytes its flash then holds. A typical test fills a table or
 * writes files to disk, connects, calls send, receive or verify, and compares. The rule most of
 * the file tests circle around is the order of a send: every selected file is read and measured
 * first, then comes the erase, then the data blocks, so a refusal must leave the panel's flash
 * unchanged. Tests that loop over cases share one connection and clear the received frames between
 * cases.
 */
#include "tests/controller/LiveFixture.h"

#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "tests/platform/HugeFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Turns block numbers, which the frames carry, into byte addresses in the flash: block 0x0800
// starts at byte 0x8000.
constexpr int BlockBytes = 16;

class FlashTransfer : public LiveFixture {
protected:
    // These four look things up by position: group 0 is the phone book, group 1 the web server,
    // with the ROM image as file 0 and the logo as file 1. They return the fixture's own objects,
    // so a change made through them is what the next send uses.
    CFlashGrup& phoneBook() { return *main().getFlashGroup(0); }
    CFlashGrup& webServer() { return *main().getFlashGroup(1); }
    CFitxer& romFile() { return *webServer().getFile(0); }
    CFitxer& logoFile() { return *webServer().getFile(1); }

    // A table of our own, written with the controller's operation directly.
    static std::unique_ptr<CFlashGrup> table(int elements, int bytes, const std::string& base)
    {
        auto group = std::make_unique<CFlashGrup>();
        group->addColumn();
        group->setBytesPerElement(bytes);
        group->setElementCount(elements);
        // The base is hexadecimal text and counts blocks, so "0800" puts the table at block
        // 0x0800.
        group->setAddrBase(base);
        for (int e = 0; e < elements; ++e) {
            Bytes element(static_cast<size_t>(bytes));
            // The values run on from one element to the next, wrapping at 256: with 24 bytes each,
            // element 0 holds 1 to 24 and element 1 starts at 25. Data moved by a block or an
            // element therefore does not compare equal.
            for (int i = 0; i < bytes; ++i)
                element[static_cast<size_t>(i)] = static_cast<unsigned char>(e * bytes + i + 1);
            group->setElementBytes(e, element.data());
        }
        return group;
    }

    // The file under the name the file system knows it by (the program's
    // name when none is given); the program's path to it.
    std::string writeFile(const std::string& name, const Bytes& contents, const std::string& stored = "")
    {
        // An existing file is overwritten, which lets the loops reuse a name. Binary mode keeps a
        // byte of value 10 from being expanded on Windows.
        std::ofstream out(path(stored.empty() ? name : stored), std::ios::binary);
        out.write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
        // Built from name even when stored differs, because this is the spelling the controller is
        // given and repeats in its messages.
        return path(name);
    }
    static Bytes pattern(int length)
    {
        Bytes bytes(static_cast<size_t>(length));
        // Gives 3, 10, 17 and so on, modulo 256. As 7 is odd, the values repeat only after 256
        // bytes, so neighbouring blocks differ.
        for (int i = 0; i < length; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + 3);
        return bytes;
    }

    // The block number is sent low byte first: 0x0800 arrives as 0x00, 0x08. The command stands
    // before it at index 3 and the data follow from index 6.
    static int blockOf(const Bytes& frame) { return frame[4] + 256 * frame[5]; }
    // Comparing this list with blockRange() checks for gaps, repeats and wrong order in one go.
    std::vector<int> writtenBlocks() const
    {
        std::vector<int> blocks;
        for (const Bytes& frame : frames(CommandCode::FlashData))
            blocks.push_back(blockOf(frame));
        return blocks;
    }
    static std::vector<int> blockRange(int first, int count)
    {
        std::vector<int> blocks;
        for (int b = 0; b < count; ++b)
            blocks.push_back(first + b);
        return blocks;
    }
    int64_t timeOfFirst(unsigned char command) const
    {
        // Frames with a bad checksum are passed over. A missing frame gives -1, so the tests
        // assert that an erase arrived before they subtract its time; otherwise the wait would
        // seem long enough.
        for (const CPanelSim::Received& r : panel.received())
            if (r.crcGood && r.bytes.size() > 5 && r.bytes[3] == command)
                return r.time;
        return -1;
    }
};

TEST_F(FlashTransfer, TableIsErasedThenWrittenBlockByBlock)
{
    // Serves only as a source of bytes. send() works on the tree item, so the contents are copied
    // into the phone book of the fixture's model below.
    std::unique_ptr<CFlashGrup> group = table(32, 24, "0800");
    Bytes image;
    // Elements follow each other without padding. At 24 bytes they cross block borders: element 1
    // takes bytes 24 to 47, which is half of block 1 and all of block 2.
    for (int e = 0; e < 32; ++e)
        image.insert(image.end(), group->getElementData(e), group->getElementData(e) + 24);
    for (int e = 0; e < 32; ++e)
        phoneBook().setElementBytes(e, group->getElementData(e));
    connectBy(ConnectionType::Local);

    ASSERT_TRUE(gestor->send(item({"Phone book"}))) << gestor->getLastError();
    const std::vector<Bytes> erases = frames(CommandCode::EraseFlashAddress);
    // One erase covers the whole table and names its first block.
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(blockOf(erases[0]), 0x0800);
    // 32 elements of 24 bytes are 768 bytes, which is 48 full blocks.
    EXPECT_EQ(writtenBlocks(), blockRange(0x0800, 48));
    EXPECT_EQ(panel.readFlash(0x0800 * BlockBytes, 768), image);
    // The panel needs its erase time before the first write.
    EXPECT_GE(timeOfFirst(CommandCode::FlashData) - timeOfFirst(CommandCode::EraseFlashAddress), 1000);
    const DialogRecord& dialog = progress.last();
    EXPECT_EQ(dialog.title, "Sending...");
    EXPECT_NE(std::find(dialog.messages.begin(), dialog.messages.end(), "Deleting flash memory..."),
              dialog.messages.end());
    EXPECT_NE(std::find(dialog.messages.begin(), dialog.messages.end(), "Sending flash table..."),
              dialog.messages.end());
}

TEST_F(FlashTransfer, LastBlockOfATableIsZeroFilled)
{
    // 300 bytes: 18 full blocks take 288, and the 19th holds the remaining 12.
    std::unique_ptr<CFlashGrup> group = table(100, 3, "0900");
    connectBy(ConnectionType::Local);
    ASSERT_TRUE(gestor->sendFlashGroup(group.get())) << gestor->getLastError();
    const std::vector<Bytes> writes = frames(CommandCode::FlashData);
    ASSERT_EQ(writes.size(), 19u);
    EXPECT_EQ(blockOf(writes.back()), 0x0900 + 18);
    const Bytes last(writes.back().begin() + 6, writes.back().begin() + 22);
    // Element 96 starts at byte 288, where the last block begins. Reading 12 bytes from it takes
    // in elements 96 to 99, which lie next to each other in memory.
    Bytes expected(group->getElementData(96), group->getElementData(96) + 12);
    expected.resize(16, 0);
    EXPECT_EQ(last, expected);
}

TEST_F(FlashTransfer, TableIsReadBackAndVerified)
{
    std::unique_ptr<CFlashGrup> group = table(32, 24, "0800");
    Bytes image;
    for (int e = 0; e < 32; ++e)
        image.insert(image.end(), group->getElementData(e), group->getElementData(e) + 24);
    // Put into the flash directly, so that reading is tested without relying on the controller's
    // own writing.
    panel.writeFlash(0x0800 * BlockBytes, image);
    connectBy(ConnectionType::Local);

    ASSERT_TRUE(gestor->receive(item({"Phone book"}))) << gestor->getLastError();
    for (int e = 0; e < 32; ++e)
        EXPECT_TRUE(phoneBook().compareElementBytes(e, group->getElementData(e))) << e;
    EXPECT_TRUE(gestor->verify(item({"Phone book"}))) << gestor->getLastError();

    // Byte 122 of the table is the third byte of element 5 and held 123, so 0xEE is a real
    // difference. The elements before it still match, which is why the message names code 5.
    panel.writeFlash(0x0800 * BlockBytes + 5 * 24 + 2, {0xEE});
    EXPECT_FALSE(gestor->verify(item({"Phone book"})));
    EXPECT_EQ(gestor->getLastError(), "Diferences verifying code 5\nVerifying process stops here.");
}

TEST_F(FlashTransfer, TableReadWithALostBlockIsAskedAgain)
{
    std::unique_ptr<CFlashGrup> group = table(32, 24, "0800");
    for (int e = 0; e < 32; ++e)
        panel.writeFlash(0x0800 * BlockBytes + e * 24, Bytes(group->getElementData(e), group->getElementData(e) + 24));
    connectBy(ConnectionType::Local);
    // Set once the connection stands, so that the lost reply belongs to the table read.
    CPanelSim::Faults faults;
    faults.drop = 1;
    panel.setFaults(faults);

    ASSERT_TRUE(gestor->receive(item({"Phone book"}))) << gestor->getLastError();
    // The first request and one repeat: after the gap the table is asked for a second time.
    EXPECT_EQ(frames(CommandCode::ReadFlash).size(), 2u);
    // Without the address check every element would have moved by a block.
    for (int e = 0; e < 32; ++e)
        EXPECT_TRUE(phoneBook().compareElementBytes(e, group->getElementData(e))) << e;
}

TEST_F(FlashTransfer, TableReadThatStopsEarlyKeepsTheElementsReceivedWhole)
{
    // 8 elements of 6 bytes in 3 blocks; the third block never comes.
    std::unique_ptr<CFlashGrup> panelTable = table(8, 6, "0A00");
    std::unique_ptr<CFlashGrup> ours = table(8, 6, "0A00");
    // The panel's 48 bytes are 1 to 48, so 0x55 (85) occurs in none of them, and an element left
    // alone can be told from one received.
    const Bytes old(6, 0x55);
    for (int e = 0; e < 8; ++e) {
        panel.writeFlash(0x0A00 * BlockBytes + e * 6,
                         Bytes(panelTable->getElementData(e), panelTable->getElementData(e) + 6));
        ours->setElementBytes(e, old.data());
    }
    connectBy(ConnectionType::Local);
    CPanelSim::Faults faults;
    // Two replies pass, then one is lost. As it is the last block, no later block arrives to
    // reveal the gap.
    faults.dropAfter = 2;
    faults.drop = 1;
    panel.setFaults(faults);
    // The table read is called directly here, not through receive(), so the test raises the busy
    // flag itself and lowers it afterwards.
    gestor->busy = true;
    EXPECT_FALSE(gestor->receiveFlashTable(ours.get(), false));
    gestor->busy = false;
    // The reason comes from the protocol layer and is passed on unchanged.
    EXPECT_EQ(gestor->getLastError(), gestor->protocol.getLastError());
    EXPECT_FALSE(gestor->getLastError().empty());
    // 32 bytes arrived: elements 0 to 4 whole, element 5 only in part.
    for (int e = 0; e < 5; ++e)
        EXPECT_TRUE(ours->compareElementBytes(e, panelTable->getElementData(e))) << e;
    // Element 5 spans bytes 30 to 35, of which two arrived. It must keep all of its old bytes
    // rather than become a mix of both.
    for (int e = 5; e < 8; ++e)
        EXPECT_TRUE(ours->compareElementBytes(e, old.data())) << e;
    EXPECT_EQ(frames(CommandCode::ReadFlash).size(), 1u);
}

TEST_F(FlashTransfer, SelectedRomImageIsWrittenAfterItsHeader)
{
    const Bytes contents = pattern(560);
    romFile().setFileName(writeFile("site.rom", contents));
    romFile().setSelected(true);
    logoFile().setFileName(writeFile("logo.bmp", pattern(100)));
    // The logo has a readable file too, so only the missing selection can keep it out of the send.
    logoFile().setSelected(false);
    connectBy(ConnectionType::Local);

    ASSERT_TRUE(gestor->send(item({"Web server"}))) << gestor->getLastError();
    const std::vector<Bytes> erases = frames(CommandCode::EraseFlashPage);
    ASSERT_EQ(erases.size(), 1u) << "the logo is not selected";
    // Byte 4 of a page erase tells which file it is for: 1 for the ROM image, and 2 for the logo
    // in a later test.
    EXPECT_EQ(erases[0][4], 1);
    // 561 bytes loaded (an end mark after a file shorter than its slot),
    // less the 48-byte header: 513 bytes in 33 blocks.
    EXPECT_EQ(writtenBlocks(), blockRange(0x1000, 33));
    Bytes written = panel.readFlash(0x1000 * BlockBytes, 513);
    // The header is left out of the flash: byte 48 of the file lands on the first byte of block
    // 0x1000.
    Bytes expected(contents.begin() + 48, contents.end());
    expected.push_back(0xFF);
    EXPECT_EQ(written, expected);
    // A page erase is given four times the wait that the address erase of a table gets.
    EXPECT_GE(timeOfFirst(CommandCode::FlashData) - timeOfFirst(CommandCode::EraseFlashPage), 4000);
}

TEST_F(FlashTransfer, FileThatCannotBeWrittenErasesNothing)
{
    struct Case {
        const char* name;
        bool rom;
        bool exists;
        int length;
        const char* text;
        // The name in UTF-8 where the program's differs.
        const char* stored = "";
    };
    // A ROM image of 20 bytes cannot even hold its 48-byte header. In the third case the program's
    // name has one byte for the accented letter where the disk has two, and the message must
    // repeat the program's spelling.
    const Case cases[] = {
        {"missing", false, false, 0, "Can not read file "},
        {"short.rom", true, true, 20, "ROM image too short: "},
        {"sh\xf6rt.rom", true, true, 20, "ROM image too short: ", "sh\xc3\xb6rt.rom"},
    };
    connectBy(ConnectionType::Local);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.clearReceived();
        // The other file is deselected, so the refusal can come only from the file under test.
        CFitxer& file = c.rom ? romFile() : logoFile();
        (c.rom ? logoFile() : romFile()).setSelected(false);
        const std::string name = c.exists ? writeFile(c.name, pattern(c.length), c.stored) : path(c.name);
        file.setFileName(name);
        file.setSelected(true);
        EXPECT_FALSE(gestor->sendFlashGroup(&webServer()));
        EXPECT_EQ(gestor->getLastError(), c.text + name);
        // Stricter than looking for erases: no frame of any kind reached the panel.
        EXPECT_TRUE(panel.received().empty());
    }

    // A file past the limit, in a space reserved larger still: refused from
    // its size, unread, with the reason.
    panel.clearReceived();
    // The loop ends with the ROM image selected and too short, which would be refused first and
    // hide the size check.
    romFile().setSelected(false);
    const std::string huge = path("huge.bin");
    ASSERT_TRUE(makeHugeFile(huge, JustTooLarge));
    logoFile().setLong(CFitxer::MaxSectors);
    logoFile().setFileName(huge);
    logoFile().setSelected(true);
    EXPECT_FALSE(gestor->sendFlashGroup(&webServer()));
    EXPECT_EQ(gestor->getLastError(),
              "Can not read file " + huge + "\nThe file is larger than 64 MB: no file of its kind is that large");
    EXPECT_TRUE(panel.received().empty());
}

// The installer's road: files chosen on the rows of the web-server group,
// then Send. A file larger than its space stops the Send before the first
// erase, with the panel's flash as it was, whichever of the files selected
// together is the one too large.
TEST_F(FlashTransfer, AFileLargerThanItsSpaceStopsTheSendBeforeAnythingIsErased)
{
    struct Case {
        const char* what;
        int romBytes;    // 0: not selected
        int logoBytes;
        bool romRefused;
    };
    // A sector is 4096 bytes, so 8 sectors hold 32768 and 64 hold 262144. The first two logos need
    // 10 sectors; the last two cases are a single byte over.
    const Case cases[] = {
        {"a logo of 40960 bytes in its 8 sectors", 0, 40960, false},
        {"the same logo after an image that fits", 560, 40960, false},
        {"a logo one byte too large", 0, 32769, false},
        {"an image one byte too large before a logo that fits", 64 * 4096 + 1, 100, true},
    };
    // Page erases reach the first sectors; the files lie at 0x10000 and
    // 0x50000 (base 0x1000, sectors 0 and 64).
    const int flashBytes = 0x58000;
    // The range ends at 0x50000 + 32768, just behind the logo's space, so both files' areas are
    // compared. The varied contents make an erase visible as well as a write.
    const Bytes before = pattern(flashBytes);
    connectBy(ConnectionType::Local);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restored for each case, so that a failure in one does not spoil the comparison in the
        // next.
        panel.writeFlash(0, before);
        panel.clearReceived();
        const std::string rom = writeFile("site.rom", pattern(c.romBytes));
        const std::string logo = writeFile("logo.bmp", pattern(c.logoBytes));
        romFile().setFileName(rom);
        // With 0 bytes an empty file is still written to disk, but it is not selected and takes no
        // part.
        romFile().setSelected(c.romBytes > 0);
        logoFile().setFileName(logo);
        logoFile().setSelected(true);
        // Each case reads its files afresh.
        romFile().freeData();
        logoFile().freeData();

        EXPECT_FALSE(gestor->send(item({"Web server"})));
        // The message must name the file at fault, not merely the first one selected: in the
        // second case the ROM image fits and the logo is reported.
        const std::string expected =
            c.romRefused ? "File larger than its space in the flash: " + rom + "\nThe file holds " +
                               std::to_string(c.romBytes) +
                               " bytes; the space of 1 - Web pages image holds 262144 bytes (64 sectors)."
                         : "File larger than its space in the flash: " + logo + "\nThe file holds " +
                               std::to_string(c.logoBytes) +
                               " bytes; the space of 2 - Logo picture holds 32768 bytes (8 sectors).";
        EXPECT_EQ(gestor->getLastError(), expected + "\nNothing was erased or written.");
        EXPECT_TRUE(frames(CommandCode::EraseFlashPage).empty());
        EXPECT_TRUE(frames(CommandCode::FlashData).empty());
        EXPECT_TRUE(panel.readFlash(0, flashBytes) == before) << "the panel's flash changed";
    }

    // A file that fills its space exactly is still written whole.
    panel.clearReceived();
    // With no room left in the space there is no end mark: 32768 bytes make exactly 2048 blocks,
    // not 2049.
    const Bytes exact = pattern(32768);
    romFile().setSelected(false);
    logoFile().setFileName(writeFile("exact.bmp", exact));
    logoFile().setSelected(true);
    ASSERT_TRUE(gestor->send(item({"Web server"}))) << gestor->getLastError();
    // A sector is 256 blocks, so sector 64 starts at block 0x1000 + 0x4000 = 0x5000, which is byte
    // 0x50000.
    EXPECT_EQ(writtenBlocks(), blockRange(0x1000 + 64 * 256, 2048));
    EXPECT_TRUE(panel.readFlash(0x50000, 32768) == exact);
}

// The installer sends the logo, then changes the file on disk under the same
// name and sends again: the second Send takes the file as it is then, not as
// the first one read it.
TEST_F(FlashTransfer, EachSendTakesTheSelectedFileAsItIsOnDiskThen)
{
    enum class Then { Sent, Refused };
    struct Case {
        const char* what;
        int bytes;   // what the file holds at the second Send; -1: no file
        bool folder; // a folder stands at the path
        Then then;
        std::string text;
    };
    const std::string logo = path("logo.bin");
    const Case cases[] = {
        {"replaced by another of the same size", 1000, false, Then::Sent, ""},
        {"grown, still within its space", 2000, false, Then::Sent, ""},
        {"re-exported larger than its space", 40960, false, Then::Refused,
         "File larger than its space in the flash: " + logo +
             "\nThe file holds 40960 bytes; the space of 2 - Logo picture holds 32768 bytes (8 sectors)."
             "\nNothing was erased or written."},
        {"removed", -1, false, Then::Refused, "Can not read file " + logo},
        {"a folder in its place", -1, true, Then::Refused, "Can not read file " + logo},
    };
    const int logoAt = 0x50000;
    const int logoSpace = 32768;
    romFile().setSelected(false);
    connectBy(ConnectionType::Local);
    // Each case starts with a send that succeeds. Only then could the controller still hold the
    // old contents, which is what the second send must not use.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the previous case left at the path, be it a file or a folder.
        std::filesystem::remove_all(logo);
        const Bytes first = pattern(1000);
        writeFile("logo.bin", first);
        logoFile().setFileName(logo);
        logoFile().setSelected(true);
        ASSERT_TRUE(gestor->send(item({"Web server"}))) << gestor->getLastError();
        Bytes expected = first;
        // The file is shorter than its space, so an end mark follows it: 1001 bytes in the flash.
        expected.push_back(0xFF);
        ASSERT_TRUE(panel.readFlash(logoAt, 1001) == expected);

        std::filesystem::remove(logo);
        Bytes now;
        if (c.folder) {
            std::filesystem::create_directory(logo);
        } else if (c.bytes >= 0) {
            now = pattern(c.bytes);
            // Reversed, the new contents differ from the first file even at the same size: 1000
            // bytes then begin with 84 instead of 3.
            std::reverse(now.begin(), now.end());
            writeFile("logo.bin", now);
        }
        // Taken after the first send, so a refused second send must leave the first file standing
        // in the flash.
        const Bytes before = panel.readFlash(logoAt, logoSpace);
        panel.clearReceived();

        if (c.then == Then::Refused) {
            EXPECT_FALSE(gestor->send(item({"Web server"})));
            EXPECT_EQ(gestor->getLastError(), c.text);
            EXPECT_TRUE(panel.received().empty()) << "nothing is erased or written";
            EXPECT_TRUE(panel.readFlash(logoAt, logoSpace) == before) << "the panel's flash changed";
            continue;
        }
        ASSERT_TRUE(gestor->send(item({"Web server"}))) << gestor->getLastError();
        now.push_back(0xFF);
        // Rounds up to whole blocks: 1001 bytes take 63 and 2001 take 126.
        const int blocks = (static_cast<int>(now.size()) + 15) / 16;
        EXPECT_EQ(progress.last().maximum, blocks) << "the steps count the file as it is";
        EXPECT_EQ(writtenBlocks(), blockRange(0x1000 + 64 * 256, blocks));
        EXPECT_TRUE(panel.readFlash(logoAt, static_cast<int>(now.size())) == now) << "the panel got the old file";
    }
}

// A file that cannot be read stops the Send before the first erase, even
// when a file before it in the group could be written.
TEST_F(FlashTransfer, AFileThatCannotBeReadStopsTheSendBeforeAnythingIsErased)
{
    const Bytes before = pattern(0x58000);
    panel.writeFlash(0, before);
    // The ROM image comes first in the group and is fit to be written. Checking each file just
    // before its own erase would wipe the first page before the missing logo was noticed.
    romFile().setFileName(writeFile("site.rom", pattern(560)));
    romFile().setSelected(true);
    logoFile().setFileName(path("missing.bin"));
    logoFile().setSelected(true);
    connectBy(ConnectionType::Local);

    EXPECT_FALSE(gestor->send(item({"Web server"})));
    EXPECT_EQ(gestor->getLastError(), "Can not read file " + path("missing.bin"));
    EXPECT_TRUE(frames(CommandCode::EraseFlashPage).empty());
    EXPECT_TRUE(frames(CommandCode::FlashData).empty());
    EXPECT_TRUE(panel.readFlash(0, static_cast<int>(before.size())) == before) << "the panel's flash changed";
}

TEST_F(FlashTransfer, FileWithoutPathOnlyErasesItsPage)
{
    romFile().setSelected(false);
    logoFile().setSelected(true);
    connectBy(ConnectionType::Local);
    // The logo has no file name here. That is not an error: the send succeeds with the page erased
    // and no data after it.
    ASSERT_TRUE(gestor->sendFlashGroup(&webServer())) << gestor->getLastError();
    ASSERT_EQ(frames(CommandCode::EraseFlashPage).size(), 1u);
    EXPECT_EQ(frames(CommandCode::EraseFlashPage)[0][4], 2);
    EXPECT_TRUE(frames(CommandCode::FlashData).empty());

    // Nothing selected: nothing sent.
    logoFile().setSelected(false);
    panel.clearReceived();
    // An empty selection counts as success as well, without a single frame.
    EXPECT_TRUE(gestor->sendFlashGroup(&webServer()));
    EXPECT_TRUE(panel.received().empty());
}

TEST_F(FlashTransfer, FirstTwoFlashBlocksAreNeverWritten)
{
    struct Case {
        const char* base;
        int firstBlock;
        int firstByte;
    };
    // Blocks 0 and 1 are skipped together with the file bytes meant for them; the rest is not
    // moved up. From base 0 the first 32 bytes are lost, from base 1 the first 16, and from base 2
    // none.
    const Case cases[] = {{"0", 2, 32}, {"1", 2, 16}, {"2", 2, 0}};
    const Bytes contents = pattern(100);
    logoFile().setFileName(writeFile("logo.bmp", contents));
    logoFile().setSelected(true);
    // Sector 0 puts the file right at the base; any other sector would add 256 blocks each and
    // keep clear of the first two.
    logoFile().setSector(0);
    romFile().setSelected(false);
    connectBy(ConnectionType::Local);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        webServer().setAddrBase(c.base);
        panel.clearReceived();
        ASSERT_TRUE(gestor->sendFlashGroup(&webServer())) << gestor->getLastError();
        const std::vector<Bytes> writes = frames(CommandCode::FlashData);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(blockOf(writes[0]), c.firstBlock);
        EXPECT_EQ(Bytes(writes[0].begin() + 6, writes[0].begin() + 22),
                  Bytes(contents.begin() + c.firstByte, contents.begin() + c.firstByte + 16));
    }
}

TEST_F(FlashTransfer, UnacknowledgedBlockEndsTheWriteKeepingEarlierBlocks)
{
    std::unique_ptr<CFlashGrup> group = table(20, 16, "0A00");
    connectBy(ConnectionType::Local);
    // The hook runs while the controller waits, which is the only chance to change the panel in
    // the middle of a send. After the fifth data frame the panel stops answering; the test for
    // silence == 0 keeps the fault from being set again at each later yield.
    pump.onYield = [&] {
        if (frames(CommandCode::FlashData).size() == 5 && panel.faults().silence == 0) {
            CPanelSim::Faults faults;
            faults.silence = 100;
            panel.setFaults(faults);
        }
    };
    EXPECT_FALSE(gestor->sendFlashGroup(group.get()));
    pump.onYield = nullptr;
    EXPECT_EQ(gestor->getLastError(), "No response");
    // Elements are as long as a block here, so element 0 is exactly the first block, acknowledged
    // well before the silence.
    EXPECT_EQ(panel.readFlash(0x0A00 * BlockBytes, 16), Bytes(group->getElementData(0), group->getElementData(0) + 16));
}

TEST_F(FlashTransfer, NothingWithoutConnection)
{
    EXPECT_FALSE(gestor->sendFlashGroup(&phoneBook()));
    EXPECT_EQ(gestor->getLastError(), "Not connected");
    EXPECT_FALSE(gestor->receiveFlashTable(&phoneBook(), false));
    EXPECT_EQ(gestor->getLastError(), "Not connected");
    // Gives the group something to send, since an empty selection would leave nothing to refuse.
    romFile().setSelected(true);
    EXPECT_FALSE(gestor->sendFlashGroup(&webServer()));
    EXPECT_EQ(gestor->getLastError(), "Not connected");
}

} // namespace
