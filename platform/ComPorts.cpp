/*
 * Maps COM numbers to Linux device nodes and back through one table of families, with links in the
 * ports folder taking precedence. The list is built in two passes: the links come first and leave
 * their numbers and resolved targets behind, and the pass over the device folder skips whatever
 * those already cover. A folder that cannot be read adds no entries and throws nothing.
 */
#include "platform/ComPorts.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The firstNumber is the COM number of the device with index 0. Neighbouring families must start
// PortsPerFamily apart, or their ranges would overlap.
struct Family {
    const char* prefix;
    int firstNumber;
    bool usb;
};

const Family families[] = {
    {"ttyS", 1, false},
    {"ttyUSB", 33, true},
    {"ttyACM", 65, true},
};

// Digits after prefix in name, or -1.
int indexAfter(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        char c = name[i];
        // The bound is tested before multiplying, so value never exceeds 1000009 and cannot
        // overflow.
        if (c < '0' || c > '9' || value > 100000)
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isUsbDevice(const fs::path& device)
{
    std::error_code ec;
    // Resolving the link finds the real node, so a by-id link to ttyUSB0 counts as USB. A dangling
    // link is judged by its own name.
    fs::path target = fs::canonical(device, ec);
    std::string name = (ec ? device : target).filename().string();
    return indexAfter(name, "ttyUSB") >= 0 || indexAfter(name, "ttyACM") >= 0;
}

} // namespace

std::string ComPortEntry::label() const
{
    std::string text = "COM" + std::to_string(number);
    if (usb)
        text += " (USB)";
    return text;
}

int ComPorts::numberOfDevice(const std::string& name)
{
    for (const Family& family : families) {
        int index = indexAfter(name, family.prefix);
        // "ttyS4" gives 1 + 4 = 5. "ttyS32" is refused, as its number 33 belongs to ttyUSB0.
        if (index >= 0 && index < PortsPerFamily)
            return family.firstNumber + index;
    }
    return 0;
}

std::string ComPorts::devicePath(int number, const std::string& portsFolder, const std::string& devRoot)
{
    if (number <= 0)
        return std::string();
    std::error_code ec;
    fs::path link = fs::path(portsFolder) / ("COM" + std::to_string(number));
    // The link itself is examined, not just its target, so a link to an unplugged device keeps its
    // number instead of falling back to the table.
    if (fs::is_symlink(fs::symlink_status(link, ec)) || fs::exists(link, ec))
        return link.string();
    for (const Family& family : families) {
        // For number 35 the ttyS index is 34, out of range; the ttyUSB index is 35 - 33 = 2,
        // giving ttyUSB2.
        int index = number - family.firstNumber;
        if (index >= 0 && index < PortsPerFamily)
            return (fs::path(devRoot) / (family.prefix + std::to_string(index))).string();
    }
    return std::string();
}

std::vector<ComPortEntry> ComPorts::list(const std::string& portsFolder, const std::string& devRoot,
                                         const std::string& sysRoot)
{
    std::vector<ComPortEntry> entries;
    std::set<int> numbers;
    std::set<fs::path> linkedDevices;
    std::error_code ec;

    for (fs::directory_iterator it(portsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        int number = indexAfter(it->path().filename().string(), "COM");
        // "COM1" and "COM01" give the same number, and the one met first wins.
        if (number <= 0 || !numbers.insert(number).second)
            continue;
        std::error_code canonicalError;
        fs::path target = fs::canonical(it->path(), canonicalError);
        if (!canonicalError)
            linkedDevices.insert(target);
        entries.push_back({number, isUsbDevice(it->path())});
    }

    ec.clear();
    for (fs::directory_iterator it(devRoot, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        int number = numberOfDevice(name);
        if (number == 0 || numbers.count(number))
            continue;
        bool usb = indexAfter(name, "ttyS") < 0;
        // The kernel creates every ttyS node; only those with a driver
        // behind them are real ports.
        std::error_code sysError;
        if (!usb && !fs::exists(fs::path(sysRoot) / "class" / "tty" / name / "device", sysError))
            continue;
        std::error_code canonicalError;
        fs::path target = fs::canonical(it->path(), canonicalError);
        // A device that a link already names is not offered again under its family's number.
        if (!canonicalError && linkedDevices.count(target))
            continue;
        numbers.insert(number);
        entries.push_back({number, usb});
    }

    std::sort(entries.begin(), entries.end(),
              [](const ComPortEntry& a, const ComPortEntry& b) { return a.number < b.number; });
    return entries;
}
