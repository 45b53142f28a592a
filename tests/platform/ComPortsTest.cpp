/*
 * Checks how COM numbers are turned into Linux device paths and back, and which ports are offered
 * for choice. The fixture builds a small tree of ordinary files and links and hands its folders to
 * ComPorts in place of the real ones, so the results do not depend on the machine's hardware. A
 * test first puts devices and links into the tree and then asks for a path or for the list.
 */
#include "platform/ComPorts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// A program folder with ports/, a /dev and a /sys of its own.
class PortTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestrin-ports-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        ports = root / "ports";
        dev = root / "dev";
        sys = root / "sys";
        fs::create_directories(ports);
        fs::create_directories(dev);
        fs::create_directories(sys / "class" / "tty");
    }
    void TearDown() override { fs::remove_all(root); }

    // An ordinary file stands in for the device node. The optional "device" entry under class/tty
    // is what marks a ttyS name as backed by a driver.
    void device(const std::string& name, bool withDriver = false)
    {
        std::ofstream(dev / name).put('\0');
        if (withDriver)
            fs::create_directories(sys / "class" / "tty" / name / "device");
    }

    std::vector<std::string> labels()
    {
        std::vector<std::string> result;
        for (const ComPortEntry& entry : ComPorts::list(ports.string(), dev.string(), sys.string()))
            result.push_back(entry.label());
        return result;
    }

    fs::path root, ports, dev, sys;
};

} // namespace

TEST_F(PortTree, NumbersMapToTheDeviceFamilies)
{
    // Each family has 32 numbers, and the cases are the two ends of each: ttyS is the number less
    // 1, ttyUSB less 33, ttyACM less 65.
    struct Case { int number; const char* device; } cases[] = {
        {1, "ttyS0"}, {32, "ttyS31"}, {33, "ttyUSB0"}, {64, "ttyUSB31"}, {65, "ttyACM0"}, {96, "ttyACM31"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComPorts::devicePath(c.number, ports.string(), dev.string()), (dev / c.device).string());
    // Outside 1 to 96 there is no device, and the path is empty.
    for (int number : {0, -1, 97})
        EXPECT_EQ(ComPorts::devicePath(number, ports.string(), dev.string()), "") << number;

    EXPECT_EQ(ComPorts::numberOfDevice("ttyS3"), 4);
    EXPECT_EQ(ComPorts::numberOfDevice("ttyUSB2"), 35);
    EXPECT_EQ(ComPorts::numberOfDevice("ttyACM0"), 65);
    // Zero means no number: an index past 31, a missing index, an unknown family or trailing
    // letters.
    for (const char* name : {"ttyS32", "ttyS", "tty1", "ttyUSB1a", "console"})
        EXPECT_EQ(ComPorts::numberOfDevice(name), 0) << name;
}

TEST_F(PortTree, LinkInPortsFolderNamesTheDevice)
{
    fs::create_symlink("/dev/serial/by-id/usb-adapter-port0", ports / "COM3");
    fs::create_symlink(dev / "ttyUSB0", ports / "COM40");
    // The link wins even when it points nowhere yet (adapter unplugged).
    EXPECT_EQ(ComPorts::devicePath(3, ports.string(), dev.string()), (ports / "COM3").string());
    // The result is the link's own path, not its target.
    EXPECT_EQ(ComPorts::devicePath(40, ports.string(), dev.string()), (ports / "COM40").string());
    EXPECT_EQ(ComPorts::devicePath(4, ports.string(), dev.string()), (dev / "ttyS3").string());
}

TEST_F(PortTree, ListOffersLinksAndRealPortsByNumber)
{
    device("ttyS0");               // no driver: not a port
    device("ttyS1", true);         // COM2
    device("ttyS40", true);        // beyond the numbering
    device("ttyUSB0");             // COM33, but COM5 already names it
    device("ttyUSB1");             // COM34
    device("ttyACM2");             // COM67
    device("ttyAMA0");             // another family
    fs::create_symlink(dev / "ttyUSB0", ports / "COM5");
    // ttyS1 is then offered as COM12 and no longer as COM2.
    fs::create_symlink(dev / "ttyS1", ports / "COM12");
    std::ofstream(ports / "README").put('x');

    // The order is by number, not by text, which would put COM12 before COM5. The USB mark follows
    // the device behind a link.
    std::vector<std::string> expected = {"COM5 (USB)", "COM12", "COM34 (USB)", "COM67 (USB)"};
    EXPECT_EQ(labels(), expected);
}

TEST_F(PortTree, ListIsEmptyWithoutPorts)
{
    EXPECT_TRUE(labels().empty());
    // Folders that do not exist count as empty ones.
    EXPECT_TRUE(ComPorts::list((root / "none").string(), (root / "none").string(), sys.string()).empty());
}
