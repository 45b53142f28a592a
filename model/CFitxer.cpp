#include "model/CFitxer.h"

#include "platform/RegularFile.h"

#include <cstdio>
#include <string>

CFitxer::CFitxer() = default;

CFitxer::~CFitxer() = default;

bool CFitxer::setId(std::string_view text)
{
    id = text;
    return true;
}

bool CFitxer::setDescr(std::string_view text)
{
    descr = text;
    return true;
}

bool CFitxer::setIndex(int32_t page)
{
    if (page < 0)
        return false;
    index = page;
    return true;
}

bool CFitxer::setSector(int32_t first)
{
    if (first < 0)
        return false;
    sector = first;
    return true;
}

bool CFitxer::setLong(int32_t sectors)
{
    if (sectors < 0 || sectors > MaxSectors)
        return false;
    lengthSectors = sectors;
    return true;
}

bool CFitxer::setSelected(bool on)
{
    selected = on;
    return true;
}

bool CFitxer::setRom(bool on)
{
    rom = on;
    return true;
}

bool CFitxer::setFileName(std::string_view newPath)
{
    if (newPath == path)
        return true;
    freeData();
    path = newPath;
    modified = true;
    return true;
}

void CFitxer::freeData()
{
    contents.reset();
    loadedLength = -1;
    fileSize = -1;
    tooLarge = false;
    largerThanSpace = false;
}

bool CFitxer::reread()
{
    freeData();
    return load();
}

bool CFitxer::clearFile()
{
    freeData();
    if (!path.empty())
        modified = true;
    path.clear();
    selected = false;
    return true;
}

const uint8_t* CFitxer::loadFile()
{
    if (!load())
        return nullptr;
    if (!rom)
        return contents.get();
    if (loadedLength < RomHeaderSize)
        return nullptr;
    return contents.get() + RomHeaderSize;
}

const uint8_t* CFitxer::getData()
{
    if (!rom || !load() || loadedLength < RomHeaderSize)
        return nullptr;
    return contents.get();
}

int32_t CFitxer::getDataLength()
{
    load();
    return loadedLength;
}

bool CFitxer::load()
{
    if (contents)
        return true;
    fileSize = -1;
    tooLarge = false;
    largerThanSpace = false;
    if (path.empty())
        return false;
    std::FILE* file = openRegularFile(path);
    if (!file)
        return false;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return false;
    }
    fileSize = size;
    // Measured before a byte is read: a file that does not fit its space is
    // refused whole (its first part alone would be a broken file on the
    // panel), and one past the size limit is never read.
    const int64_t reserved = getSpaceBytes();
    largerThanSpace = fileSize > reserved;
    tooLarge = !largerThanSpace && static_cast<uint64_t>(fileSize) > MaxWholeFileBytes;
    if (largerThanSpace || tooLarge) {
        std::fclose(file);
        return false;
    }
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[static_cast<size_t>(fileSize) + 1]);
    const size_t got = std::fread(bytes.get(), 1, static_cast<size_t>(fileSize), file);
    // A file still growing since it was measured would be read in part.
    const bool failed = std::ferror(file) != 0 || std::fgetc(file) != EOF;
    std::fclose(file);
    if (failed)
        return false;
    // A file that shrank since it was measured: keep what was read.
    int32_t length = static_cast<int32_t>(got);
    // One 0xFF marks the end of a file that does not fill its reserved space.
    if (length < reserved)
        bytes[static_cast<size_t>(length++)] = 0xFF;
    contents = std::move(bytes);
    loadedLength = length;
    return true;
}

std::string CFitxer::largerThanSpaceText() const
{
    return "File larger than its space in the flash: " + path + "\nThe file holds " + std::to_string(fileSize) +
           " bytes; the space of " + std::to_string(index) + " - " + descr + " holds " +
           std::to_string(getSpaceBytes()) + " bytes (" + std::to_string(lengthSectors) +
           (lengthSectors == 1 ? " sector)." : " sectors).");
}
