#include "tools/panelsim/SimMemoryFile.h"

#include "tools/panelsim/CPanelSim.h"
#include "platform/KeepAside.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The file: the magic line, the panel's name line, the component count, then
// for each component its bus address, its event ring's next slot and its
// four images, each as its size and the pages that differ from the image's
// blank state (so the file stays small); last the checksum of all before.
// Numbers are 32 bits, low byte first.
const char Magic[] = "KESTRIN PANEL MEMORY 1\n";
constexpr size_t PageSize = 256;
constexpr size_t ChecksumSize = 4;
constexpr uint32_t MaxStations = 32;

using Bytes = CPanelSim::Bytes;

// An erased flash reads 0xFF; every other image starts out zero.
struct Image {
    Bytes CPanelSim::Memory::*bytes;
    unsigned char blank;
};
const Image Images[] = {{&CPanelSim::Memory::eeprom, 0x00},
                        {&CPanelSim::Memory::factory, 0x00},
                        {&CPanelSim::Memory::ram, 0x00},
                        {&CPanelSim::Memory::flash, 0xFF}};

// FNV-1a: enough to tell a damaged file from a good one.
uint32_t checksum(const char* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(data[i])) * 16777619u;
    return hash;
}

void putNumber(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads the file's parts in order; once something is missing every later
// read fails too.
class Reader {
public:
    Reader(const std::string& text, size_t end) : text_(text), end_(end) {}
    bool number(uint32_t& value)
    {
        if (!take(4))
            return false;
        value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(text_[at_ - 4 + static_cast<size_t>(i)]);
        return true;
    }
    bool bytes(size_t count, const char*& data)
    {
        if (!take(count))
            return false;
        data = text_.data() + at_ - count;
        return true;
    }
    bool line(std::string& value)
    {
        const size_t newline = text_.find('\n', at_);
        if (newline == std::string::npos || newline >= end_)
            return false;
        value = text_.substr(at_, newline - at_);
        at_ = newline + 1;
        return true;
    }
    bool atEnd() const { return at_ == end_; }

private:
    bool take(size_t count)
    {
        if (count > end_ - at_)
            return false;
        at_ += count;
        return true;
    }
    const std::string& text_;
    size_t end_;
    size_t at_ = 0;
};

std::string hexByte(unsigned char value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// The components of the file, one memory each, matched with the panel's in
// order and bus address. Empty with the reason when they do not match.
std::vector<CPanelSim::Memory> parse(const std::string& text, const CPanelSim& panel, const std::string& panelName,
                                     std::string& reason)
{
    std::vector<CPanelSim::Memory> found;
    if (text.compare(0, sizeof Magic - 1, Magic) != 0) {
        reason = "it is no panel memory file";
        return found;
    }
    const size_t end = text.size() >= sizeof Magic - 1 + ChecksumSize ? text.size() - ChecksumSize : 0;
    Reader stored(text, text.size());
    uint32_t sum = 0;
    const char* ignored = nullptr;
    if (end == 0 || !stored.bytes(end, ignored) || !stored.number(sum) || sum != checksum(text.data(), end)) {
        reason = "it is damaged (cut short or changed since the panel wrote it)";
        return found;
    }
    Reader in(text, end);
    std::string magic;
    std::string name;
    uint32_t count = 0;
    in.line(magic);
    if (!in.line(name) || !in.number(count)) {
        reason = "it is damaged (no panel named)";
        return found;
    }
    if (name != panelName) {
        reason = "it holds the memory of another panel (" + name + "), not of " + panelName;
        return found;
    }
    // A bus has no more stations than its addresses.
    if (count > MaxStations) {
        reason = "it is damaged (" + std::to_string(count) + " stations)";
        return found;
    }
    // Every image has the same size in every component.
    const CPanelSim::Memory shape = panel.memory(0);
    for (uint32_t c = 0; c < count; ++c) {
        CPanelSim::Memory memory = shape;
        const char* data = nullptr;
        uint32_t pointer = 0;
        if (!in.bytes(1, data) || !in.number(pointer)) {
            reason = "it is damaged (a station cut short)";
            return {};
        }
        memory.address = static_cast<unsigned char>(*data);
        memory.eventPointer = static_cast<int>(pointer);
        for (const Image& image : Images) {
            Bytes& bytes = memory.*image.bytes;
            uint32_t size = 0;
            uint32_t pages = 0;
            if (!in.number(size) || size != bytes.size() || !in.number(pages)) {
                reason = "it is damaged (an image of station " + hexByte(memory.address) + " of another size)";
                return {};
            }
            bytes.assign(bytes.size(), image.blank);
            for (uint32_t p = 0; p < pages; ++p) {
                uint32_t page = 0;
                if (!in.number(page) || page >= (size + PageSize - 1) / PageSize ||
                    !in.bytes(std::min<size_t>(PageSize, size - page * PageSize), data)) {
                    reason = "it is damaged (a page of station " + hexByte(memory.address) + " out of place)";
                    return {};
                }
                std::memcpy(bytes.data() + page * PageSize, data, std::min<size_t>(PageSize, size - page * PageSize));
            }
        }
        found.push_back(std::move(memory));
    }
    if (!in.atEnd()) {
        reason = "it is damaged (more than the panel's memory)";
        return {};
    }
    std::string theirs;
    std::string ours;
    for (const CPanelSim::Memory& memory : found)
        theirs += (theirs.empty() ? "" : ", ") + hexByte(memory.address);
    for (int c = 0; c < panel.componentCount(); ++c)
        ours += (ours.empty() ? "" : ", ") + hexByte(panel.memory(c).address);
    if (theirs != ours) {
        reason = "it holds the memory of stations " + theirs + ", this panel's are " + ours;
        return {};
    }
    return found;
}

// The most bytes this panel's memory file can hold: every page of every
// image written.
uint64_t largestFile(const CPanelSim& panel, const std::string& panelName)
{
    uint64_t size = sizeof Magic - 1 + panelName.size() + 1 + 4 + ChecksumSize;
    for (int c = 0; c < panel.componentCount(); ++c) {
        const CPanelSim::Memory memory = panel.memory(c);
        size += 1 + 4;
        for (const Image& image : Images) {
            const uint64_t bytes = (memory.*image.bytes).size();
            size += 4 + 4 + (bytes + PageSize - 1) / PageSize * 4 + bytes;
        }
    }
    return size;
}

std::string tooLong(uint64_t size, uint64_t largest)
{
    return "it is damaged (" + std::to_string(size) + " bytes, more than the " + std::to_string(largest) +
           " of this panel's whole memory)";
}

}  // namespace

namespace SimMemoryFile {

std::string encode(const CPanelSim& panel, const std::string& panelName)
{
    std::string out = Magic + panelName + "\n";
    putNumber(out, static_cast<uint32_t>(panel.componentCount()));
    for (int c = 0; c < panel.componentCount(); ++c) {
        const CPanelSim::Memory memory = panel.memory(c);
        out += static_cast<char>(memory.address);
        putNumber(out, static_cast<uint32_t>(memory.eventPointer));
        for (const Image& image : Images) {
            const Bytes& bytes = memory.*image.bytes;
            std::vector<uint32_t> written;
            for (size_t at = 0; at < bytes.size(); at += PageSize) {
                const size_t length = std::min(PageSize, bytes.size() - at);
                for (size_t i = at; i < at + length; ++i) {
                    if (bytes[i] != image.blank) {
                        written.push_back(static_cast<uint32_t>(at / PageSize));
                        break;
                    }
                }
            }
            putNumber(out, static_cast<uint32_t>(bytes.size()));
            putNumber(out, static_cast<uint32_t>(written.size()));
            for (uint32_t page : written) {
                putNumber(out, page);
                const size_t at = page * PageSize;
                out.append(reinterpret_cast<const char*>(bytes.data()) + at, std::min(PageSize, bytes.size() - at));
            }
        }
    }
    putNumber(out, checksum(out.data(), out.size()));
    return out;
}

Loaded load(CPanelSim& panel, const std::string& path, const std::string& panelName, std::string& error)
{
    // Without waiting: a FIFO in its place would hold the panel's start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return Loaded::Absent;
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "Cannot read the panel memory " + path + ": " +
                (fd < 0 ? std::strerror(errno) : "it is no regular file");
        if (fd >= 0)
            ::close(fd);
        return Loaded::Refused;
    }
    // A file longer than this panel's memory written whole is none of its
    // memories: it is judged from its size, unread, however large it is.
    const uint64_t largest = largestFile(panel, panelName);
    std::string reason;
    std::vector<CPanelSim::Memory> memories;
    if (static_cast<uint64_t>(st.st_size) > largest) {
        ::close(fd);
        reason = tooLong(static_cast<uint64_t>(st.st_size), largest);
    } else {
        std::string content;
        char buffer[65536];
        ssize_t n = 0;
        // One that grows while it is read stops being read there.
        while (content.size() <= largest &&
               ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
            content.append(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        const int readError = errno;
        ::close(fd);
        if (n < 0) {
            error = "Cannot read the panel memory " + path + ": " + std::strerror(readError);
            return Loaded::Refused;
        }
        if (content.size() > largest)
            reason = tooLong(content.size(), largest);
        else
            memories = parse(content, panel, panelName, reason);
    }
    if (memories.empty()) {
        // Kept for a look, out of the way of the memory the panel writes now,
        // and of any file kept from an earlier run.
        std::string aside;
        std::string failure;
        const bool kept = KeepAside::move(path, aside, failure);
        error = "The panel memory " + path + " is not used: " + reason + "; " +
                (kept ? "kept as " + aside + ", the"
                      : "I couldn't keep it as " + path + KeepAside::Suffix + " (" + failure + "), the") +
                " panel starts from the model's defaults";
        return Loaded::SetAside;
    }
    for (size_t c = 0; c < memories.size(); ++c)
        panel.restoreMemory(memories[c], static_cast<int>(c));
    return Loaded::Restored;
}

bool write(const std::string& path, const std::string& content, std::string& error)
{
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        ok = n > 0 || (n < 0 && errno == EINTR);
        done += n > 0 ? static_cast<size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        error = "Cannot write the panel memory " + path + ": " + std::strerror(failure);
        ::unlink(temp.c_str());
    }
    return ok;
}

}  // namespace SimMemoryFile
