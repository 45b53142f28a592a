#pragma once
// Packs the files of a folder into one web-server image: a 48-byte header,
// a table of one fixed-size entry per file closed by an empty entry, then the
// files' contents one after the other. The layout is described in README.md
// beside this file.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class ImageCompiler {
public:
    static constexpr uint32_t HeaderSize = 48;
    static constexpr uint32_t EntrySize = 64;
    static constexpr uint32_t EntryNameSize = EntrySize - 8;
    static constexpr uint32_t SectorSize = 4096;
    static constexpr char Id[4] = {'K', 'W', 'E', 'B'};
    static constexpr uint8_t VersionMajor = 1;
    static constexpr uint8_t VersionMinor = 0;

    // Results of compile; below 0 is a failure.
    enum Result {
        Ok = 0,
        BadArgument = -1,
        NoFolder = -2,
        Unreadable = -3,
        NameTooLong = -4,
        TooLarge = -5,
        Unwritable = -6,
        Failed = -7,
        BadName = -8,
    };

    // Packs folder into the image at output, stamped with the given local
    // time. The image is written beside output first and moved over it only
    // when complete, so a failure leaves an older image as it was. In a
    // folder that takes no new file, a writable older image is rewritten
    // where it stands, and a failure leaves it as it was too. Paths, and
    // the names in the table, are Windows-1252 text, as the program keeps
    // them; a file whose name that text cannot hold fails the compile.
    int compile(const std::string& folder, const std::string& output, const std::tm& stamp);

    // What the last compile did, one line per step, for the log file.
    const std::vector<std::string>& getReport() const { return report; }

private:
    struct Entry {
        std::string name;   // relative path, '/' between folders, Windows-1252
        std::string data;
    };

    int collect(const std::string& folder, const std::string& output, std::vector<Entry>& entries);
    int write(const std::vector<Entry>& entries, const std::string& output, const std::tm& stamp);
    // image is the whole new image.
    int rewrite(const std::string& image, const std::string& output);
    int fail(int result, const std::string& text);

    std::vector<std::string> report;
};
