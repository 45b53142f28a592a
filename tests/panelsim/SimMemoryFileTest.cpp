// The simulated panel's memory kept in a file between two runs: what the
// program wrote comes back whole, and a file that is not this panel's memory
// is never half loaded.

#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/HugeFile.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/SimMemoryFile.h"
#include "tools/panelsim/SimModel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using Bytes = CPanelSim::Bytes;

// The model file the panels are built from; its last path component is the same text as Name
// below.
const std::string Model = std::string(KESTRIN_DATA) + "/models/KX100-2.xml";
// The panel name encoded into the memory file and compared on load: a file encoded under
// "KX100-1.xml" is turned away when this name is asked for.
const std::string Name = "KX100-2.xml";

// Binary mode keeps each byte as it stands, since the files compared here hold raw memory. A file
// that cannot be opened gives an empty string, just as an empty file does.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the
// content is on disk before a load that follows.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Gives each test a folder of its own, so that names beside the memory file, such as ".bad", start
// out free. The path names a file that does not exist until the test puts something there.
class SimMemoryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array rather than a pointer to a literal, because mkdtemp replaces the six X
        // characters in place.
        char pattern[] = "/tmp/kestrin-memory-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/demo-panel.memory";
    }
    void TearDown() override
    {
        // With an error code the removal does not throw; a folder that is already gone or was
        // never made does not turn into a second failure.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // A panel as the demo starts: the sample model with its six events.
    static void build(CPanelSim& panel)
    {
        // A fatal assertion leaves only this helper, not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE to stop there too.
        std::string error;
        ASSERT_TRUE(SimModel::load(panel, Model, 0, error, 6)) << error;
    }

    std::string folder;
    std::string path;
};

}  // namespace

TEST_F(SimMemoryFileTest, GivesBackEveryImageAndTheEventRingsNextSlot)
{
    CPanelSim written;
    ASSERT_NO_FATAL_FAILURE(build(written));
    ASSERT_GT(written.componentCount(), 1) << "the keypad station has a memory of its own";
    // Components count from 0, the panel itself, so the last index is a station other than the
    // panel.
    const int keypad = written.componentCount() - 1;
    // From here each kind of memory is changed after the build. The second panel is built from the
    // same model, so a part the file failed to carry would still hold its built value and differ
    // below.
    written.writeEeprom(0x1000, {'H', 'a', 'l', 'l'});
    written.writeEeprom(0x0010, {0x07}, keypad);
    written.writeRam(0x0070, {0x42});
    written.writeFlash(0x20000, {0x00, 0x11, 0x22});
    written.writeEeprom(0x0200, {0x99});
    written.storeFactory();
    written.addEvent({0x12, 0x34});
    std::string error;
    ASSERT_TRUE(SimMemoryFile::write(path, SimMemoryFile::encode(written, Name), error)) << error;

    CPanelSim read;
    ASSERT_NO_FATAL_FAILURE(build(read));
    ASSERT_EQ(SimMemoryFile::load(read, path, Name, error), SimMemoryFile::Loaded::Restored) << error;
    for (int c = 0; c < written.componentCount(); ++c) {
        SCOPED_TRACE(c);
        const CPanelSim::Memory before = written.memory(c);
        const CPanelSim::Memory after = read.memory(c);
        // The images are compared inside EXPECT_TRUE so that a mismatch does not print whole
        // memories; the trace above tells which component it was.
        EXPECT_TRUE(after.eeprom == before.eeprom);
        EXPECT_TRUE(after.factory == before.factory);
        EXPECT_TRUE(after.ram == before.ram);
        EXPECT_TRUE(after.flash == before.flash);
        EXPECT_EQ(after.eventPointer, before.eventPointer);
    }
    EXPECT_EQ(read.readEeprom(0x1000, 4), (Bytes{'H', 'a', 'l', 'l'}));
    // The six events of the build fill slots 0 to 5 and leave the pointer at 6; the one added
    // before the write moves it to 7.
    EXPECT_EQ(read.eventPointer(), 7);
    // The flash bytes written above lie at 0x20000, which is 131072, so a plain dump reaching that
    // far would already be twice this limit.
    EXPECT_LT(readText(path).size(), 64u * 1024) << "only the pages that hold something";
}

TEST_F(SimMemoryFileTest, WithoutAFileThePanelKeepsWhatItWasBuiltWith)
{
    CPanelSim panel;
    ASSERT_NO_FATAL_FAILURE(build(panel));
    const Bytes before = panel.readEeprom(0x0100, 2);
    std::string error;
    // A missing file has a result of its own, apart from SetAside: there is nothing to keep under
    // another name.
    EXPECT_EQ(SimMemoryFile::load(panel, path, Name, error), SimMemoryFile::Loaded::Absent);
    EXPECT_EQ(panel.readEeprom(0x0100, 2), before);
}

TEST_F(SimMemoryFileTest, SetsAsideAFileThatIsNoMemoryOfThisPanel)
{
    CPanelSim source;
    ASSERT_NO_FATAL_FAILURE(build(source));
    source.writeEeprom(0x1000, {'H', 'a', 'l', 'l'});
    const std::string good = SimMemoryFile::encode(source, Name);
    // No model is loaded into this panel, so it has station 01 alone. Its encoding is well formed
    // and carries the right name, which leaves the station list as the only ground for turning it
    // away.
    CPanelSim lone;
    const std::string oneStation = SimMemoryFile::encode(lone, Name);
    // The content is put in the memory file's place, and the reason is the middle part of the
    // message expected for it.
    struct Case {
        const char* what;
        std::string content;
        const char* reason;
    } cases[] = {
        {"empty", "", "it is no panel memory file"},
        {"another kind of file", "<installation/>\n", "it is no panel memory file"},
        {"cut short", good.substr(0, good.size() / 2), "it is damaged (cut short or changed since the panel wrote it)"},
        {"a byte changed",
         [&] {
             std::string changed = good;
             // Flipping one bit in the middle keeps the length, so the damage can only be found
             // from the content.
             changed[good.size() / 2] ^= 0x40;
             return changed;
         }(),
         "it is damaged (cut short or changed since the panel wrote it)"},
        {"another panel's", SimMemoryFile::encode(source, "KX100-1.xml"),
         "it holds the memory of another panel (KX100-1.xml), not of KX100-2.xml"},
        {"fewer stations", oneStation, "it holds the memory of stations 01, this panel's are 01, 21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(path, c.content);
        // Frees the plain ".bad" name again; otherwise the second case would be kept as ".bad.2"
        // and miss the expected message.
        std::filesystem::remove(path + ".bad");
        CPanelSim panel;
        ASSERT_NO_FATAL_FAILURE(build(panel));
        // Read before the load, so that the check afterwards compares with the model's own bytes.
        const Bytes shipped = panel.readEeprom(0x1000, 4);
        std::string error;
        EXPECT_EQ(SimMemoryFile::load(panel, path, Name, error), SimMemoryFile::Loaded::SetAside);
        EXPECT_EQ(error, "The panel memory " + path + " is not used: " + c.reason + "; kept as " + path +
                             ".bad, the panel starts from the model's defaults");
        EXPECT_EQ(panel.readEeprom(0x1000, 4), shipped) << "nothing of it is loaded";
        // The file is moved rather than copied: its old name is free again, and its content stands
        // unchanged under the new one.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(readText(path + ".bad"), c.content);
    }
}

// A memory set aside at an earlier start stays as it was: the next one goes
// under a name of its own, past anything standing at a kept name (a link is
// neither replaced nor written through).
TEST_F(SimMemoryFileTest, ASecondFileSetAsideGoesBesideTheFirstNeverOverIt)
{
    const std::string target = folder + "/elsewhere.txt";
    writeText(target, "not a memory");
    const std::string first = "first damaged memory";
    const std::string second = "second damaged memory";
    const std::string third = "third damaged memory";
    struct Start {
        // A reference, so that the loop can recognise the third start by the address of its
        // string. The strings are declared before the array and outlive it.
        const std::string& content;
        std::string keptAs;
    } starts[] = {{first, path + ".bad"}, {second, path + ".bad.2"}, {third, path + ".bad.4"}};
    for (const Start& s : starts) {
        SCOPED_TRACE(s.keptAs);
        // The link is made only before the third start, when ".bad" and ".bad.2" are taken. It
        // occupies ".bad.3", so the file must go on to ".bad.4".
        if (&s.content == &third)
            std::filesystem::create_symlink(target, path + ".bad.3");
        writeText(path, s.content);
        CPanelSim panel;
        ASSERT_NO_FATAL_FAILURE(build(panel));
        std::string error;
        EXPECT_EQ(SimMemoryFile::load(panel, path, Name, error), SimMemoryFile::Loaded::SetAside);
        EXPECT_NE(error.find("; kept as " + s.keptAs + ", the panel starts"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(readText(s.keptAs), s.content);
    }
    // Checked again after all the starts, since a later one could have overwritten what an earlier
    // one kept.
    EXPECT_EQ(readText(path + ".bad"), first);
    EXPECT_EQ(readText(path + ".bad.2"), second);
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".bad.3"));
    EXPECT_EQ(readText(target), "not a memory");
}

// The largest file this panel writes (every page of every image holding
// something) is its memory; one byte longer it is none, and is set aside
// from its size alone, as a damaged one is.
TEST_F(SimMemoryFileTest, SetsAsideUnreadAFileLongerThanThePanelsWholeMemory)
{
    CPanelSim full;
    ASSERT_NO_FATAL_FAILURE(build(full));
    for (int c = 0; c < full.componentCount(); ++c) {
        CPanelSim::Memory memory = full.memory(c);
        // The images keep their sizes and only their bytes change, so no page is left blank and
        // the encoding reaches its full length. The changed memory counts only once restoreMemory
        // has put it back.
        for (Bytes* image : {&memory.eeprom, &memory.factory, &memory.ram, &memory.flash})
            image->assign(image->size(), 0x5A);
        full.restoreMemory(memory, c);
    }
    const std::string largest = SimMemoryFile::encode(full, Name);
    writeText(path, largest);
    std::string error;
    CPanelSim panel;
    ASSERT_NO_FATAL_FAILURE(build(panel));
    // Exactly the largest length must still load, which fixes the limit from below; the extra byte
    // further down fixes it from above.
    ASSERT_EQ(SimMemoryFile::load(panel, path, Name, error), SimMemoryFile::Loaded::Restored) << error;
    EXPECT_EQ(panel.readEeprom(0x1000, 2), (Bytes{0x5A, 0x5A}));

    writeText(path, largest + '\0');
    CPanelSim fresh;
    ASSERT_NO_FATAL_FAILURE(build(fresh));
    const Bytes shipped = fresh.readEeprom(0x1000, 2);
    EXPECT_EQ(SimMemoryFile::load(fresh, path, Name, error), SimMemoryFile::Loaded::SetAside);
    // The message gives the two sizes instead of "cut short or changed", which shows that the
    // length decided.
    EXPECT_EQ(error, "The panel memory " + path + " is not used: it is damaged (" +
                         std::to_string(largest.size() + 1) + " bytes, more than the " +
                         std::to_string(largest.size()) + " of this panel's whole memory); kept as " + path +
                         ".bad, the panel starts from the model's defaults");
    EXPECT_EQ(fresh.readEeprom(0x1000, 2), shipped);
    EXPECT_EQ(readText(path + ".bad"), largest + '\0');
}

// Gigabytes in the memory file's place are not read: a panel held to the
// address space of a 32-bit program starts from the model's defaults and
// keeps the file aside.
TEST_F(SimMemoryFileTest, AFileOfGigabytesIsSetAsideUnderA2GBAddressLimit)
{
    if (!KESTRIN_ADDRESS_LIMITS_WORK)
        GTEST_SKIP() << "the sanitizer build cannot limit its address space";
    CPanelSim source;
    ASSERT_NO_FATAL_FAILURE(build(source));
    ASSERT_TRUE(makeHugeFile(path, ThreeGB, SimMemoryFile::encode(source, Name)));
    // This style starts the test program again for the child, so SetUp and the huge file are
    // repeated there before the limit is set. The child leaves through std::exit and never reaches
    // TearDown. It ends with 2 when the model does not load, 1 when the file was not set aside at
    // its full size, and 0 otherwise; the message goes to stderr for the pattern to match, where
    // 3221225472 is 3 * 1024 * 1024 * 1024.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the test afresh, in a folder of its own, and clears
    // that folder before it ends.
    EXPECT_EXIT(
        {
            limitTo2GB();
            CPanelSim panel;
            std::string error;
            if (!SimModel::load(panel, Model, 0, error, 6))
                std::exit(2);
            const bool setAside = SimMemoryFile::load(panel, path, Name, error) == SimMemoryFile::Loaded::SetAside;
            std::error_code ignored;
            const bool kept =
                !std::filesystem::exists(path) && std::filesystem::file_size(path + ".bad", ignored) == ThreeGB;
            std::fprintf(stderr, "%s\n", error.c_str());
            std::filesystem::remove_all(folder, ignored);
            std::exit(setAside && kept ? 0 : 1);
        },
        testing::ExitedWithCode(0), "it is damaged \\(3221225472 bytes, more than the [0-9]+ of this panel");
}

TEST_F(SimMemoryFileTest, RefusesWhatIsNoRegularFileWithoutWaitingForAWriter)
{
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here, so
    // a load that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    CPanelSim panel;
    std::string error;
    EXPECT_EQ(SimMemoryFile::load(panel, path, Name, error), SimMemoryFile::Loaded::Refused);
    EXPECT_EQ(error, "Cannot read the panel memory " + path + ": it is no regular file");
}

TEST_F(SimMemoryFileTest, AWriteThatFailsLeavesTheOldFileWhole)
{
    CPanelSim panel;
    ASSERT_NO_FATAL_FAILURE(build(panel));
    const std::string old = SimMemoryFile::encode(panel, Name);
    std::string error;
    ASSERT_TRUE(SimMemoryFile::write(path, old, error)) << error;
    // Makes the new encoding differ from the old one, so that a file replaced despite the failure
    // would be noticed.
    panel.writeEeprom(0x1000, {'H', 'a', 'l', 'l'});
    {
        // Lives only in this block, around the one write that has to fail.
        FileSizeLimit fullDisk;
        EXPECT_FALSE(SimMemoryFile::write(path, SimMemoryFile::encode(panel, Name), error));
    }
    // "File too large" is the system's text for EFBIG, the error of a write past the file size
    // limit.
    EXPECT_EQ(error, "Cannot write the panel memory " + path + ": File too large");
    EXPECT_EQ(readText(path), old);
    // Counts the folder's entries: the memory file must be the only one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "no temporary file left behind";
}
