#pragma once
// One file of a flash group: a reserved stretch of the panel's flash (whole
// 4096-byte sectors) into which the installer writes a file from disk. The
// contents are read on first use and kept until the path changes, the file is
// cleared or read again: what goes to the panel is read again first, as the
// installer may have replaced the file under the same name since. A ROM file
// is a web-server image: a 48-byte header, then the payload that goes to the
// flash.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CFitxer {
public:
    static constexpr int32_t SectorSize = 4096;
    static constexpr int32_t RomHeaderSize = 48;
    // Reserved lengths are kept below 2 GB so every byte count fits 32 bits.
    static constexpr int32_t MaxSectors = (INT32_MAX - 1) / SectorSize;

    CFitxer();
    ~CFitxer();
    CFitxer(const CFitxer&) = delete;
    CFitxer& operator=(const CFitxer&) = delete;

    const std::string& getId() const { return id; }
    bool setId(std::string_view text);
    const std::string& getDescr() const { return descr; }
    bool setDescr(std::string_view text);

    // Negative numbers are refused; setLong also refuses more than MaxSectors.
    int32_t getIndex() const { return index; }
    bool setIndex(int32_t page);
    int32_t getSector() const { return sector; }
    bool setSector(int32_t first);
    int32_t getLong() const { return lengthSectors; }
    bool setLong(int32_t sectors);

    bool isSelected() const { return selected; }
    bool setSelected(bool on);
    bool isRom() const { return rom; }
    bool setRom(bool on);

    const std::string& getFileName() const { return path; }
    // Another path drops the loaded contents first; the same path keeps them.
    bool setFileName(std::string_view newPath);

    void freeData();
    // Drops what an earlier read kept and reads the file as it is on disk
    // now; true when its contents could be loaded.
    bool reread();
    // Drops the contents, empties the path and clears the selection.
    bool clearFile();

    // The payload, loading it on first use: after the header for a ROM file,
    // the whole contents otherwise. Null when nothing could be loaded, or for
    // a ROM file too short to hold its header.
    const uint8_t* loadFile();
    // The whole contents of a ROM file, header included, loading them on
    // first use; null for any other file, when nothing could be loaded, and
    // when the contents are shorter than the header.
    const uint8_t* getData();
    // Loaded length (a 0xFF appended when the file is shorter than its
    // reserved space counts); loads on first use; -1 when unreadable or
    // refused.
    int32_t getDataLength();
    // True after a load refused because the file is larger than its
    // reserved space: nothing of it was read, as the panel must never get
    // part of a file.
    bool isLargerThanSpace() const { return largerThanSpace; }
    // The file's size on disk as the last load measured it; -1 when it was
    // not measured (no path, or the file did not open).
    int64_t getFileSize() const { return fileSize; }
    int64_t getSpaceBytes() const { return static_cast<int64_t>(lengthSectors) * SectorSize; }
    // Why a file larger than its space is refused: the file, its size and
    // the space, by the row the installer chose it on.
    std::string largerThanSpaceText() const;
    // True after a load refused because it would have read more than
    // MaxWholeFileBytes (platform/RegularFile.h), reserved space and file
    // both larger than that: nothing was read.
    bool isTooLarge() const { return tooLarge; }

    // The chosen path is saved with the installation: changing it counts as
    // an edit of the installation.
    bool isModified() const { return modified; }
    void clearModified() { modified = false; }

private:
    bool load();

    std::string id;
    std::string descr;
    std::string path;
    int32_t index = 0;
    int32_t sector = 0;
    int32_t lengthSectors = 0;
    int32_t loadedLength = -1;
    int64_t fileSize = -1;
    std::unique_ptr<uint8_t[]> contents;
    bool selected = false;
    bool rom = false;
    bool modified = false;
    bool tooLarge = false;
    bool largerThanSpace = false;
};
