#pragma once
// The program's settings kept between runs in config.xml: branding texts,
// the recent installations and the serial and modem settings of each
// connection type. Every value comes from the file; an entry asked for and
// absent reads as the empty text and is added, so the next save lists it.

#include "model/XmlNotify.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class CConfig : public XmlNotify {
public:
    static constexpr const char* DefaultFileName = "config.xml";
    static constexpr size_t MaxRecent = 4;

    CConfig() = default;

    // Reads the settings file (config.xml in the working directory unless
    // another path is given). When the file is malformed, what was read before
    // the fault stays. Something at the path that was not read is named with
    // the reason on a line of its own (too large, a link to nothing, not
    // readable, a folder, a FIFO). A file that failed to load, malformed or not read at
    // all (too large, not readable, a link to such a file), is never replaced
    // unseen: the next save first keeps it as <path>.bad (numbered when that
    // name is taken), or refuses to write when it cannot.
    bool load(const std::string& path = DefaultFileName);
    // The same at start-up: a file that cannot be used gives way to the
    // settings the program ships and is kept as <path>.bad at once. False
    // then, with the error naming the file, what was done and, when the file
    // could not be kept, why; for something no save can replace (a folder, a
    // FIFO), that this session's settings will not be kept.
    bool loadOrShipped(const std::string& path = DefaultFileName);
    // Writes the settings file; the old file stays whole when writing fails.
    bool save(const std::string& path = DefaultFileName);
    bool toXml(std::string& text) const;
    const std::string& getError() const { return error; }

    // Empties the connection maps and the recent list; the oem texts stay.
    void clear();

    const std::string& getOem(const std::string& key);

    bool setConnectionType(int type);
    int getConnectionType() const { return connectionType; }
    // Types 1 to 4 have a map; the others read the empty text and refuse writes.
    const std::string& getConnectionValue(const std::string& key);
    bool setConnectionValue(const std::string& key, const std::string& value);

    const std::string& getLastInstallation(int index) const;
    void addLastInstallation(const std::string& path);

    void foundNode(std::string_view name, std::string_view attributes) override;
    void foundElement(std::string_view name, std::string_view value, std::string_view attributes) override;
    void endNode(std::string_view name, std::string_view attributes) override;

private:
    using Map = std::map<std::string, std::string>;

    const Map* mapOfType(int type) const;
    Map* mapOfType(int type);
    static bool isSectionName(std::string_view name);
    static void appendMap(std::string& text, const Map& map, const char* indent);
    // How a file that failed to load failed.
    enum class Unread {
        None,      // read and taken, or nothing there
        Malformed, // read whole, its text not settings
        NotRead,   // something there, not read
    };
    // What became of such a file before a save.
    enum class Kept {
        Nothing,    // no such file (any more): the save may write
        Aside,      // kept under keptAs: the save may write
        LeftAsItIs, // no regular file or link: no save writes in its place
        Failed,     // could not be kept, for reason: no save writes over it
    };
    // Keeps the file at path aside when its load failed: a link is renamed
    // itself, a file not read is renamed, a malformed one copied.
    Kept keepUnreadFile(const std::string& path, std::string& keptAs, std::string& reason);
    void takeShippedSettings();

    Map* currentMap = nullptr;
    std::string error;
    std::string lastNode;
    std::string emptyText;
    bool inConnections = false;
    int connectionType = 0;
    Map oem;
    Map local;
    Map modem;
    Map modemGsm;
    Map tcpip;
    std::vector<std::string> recent;
    // Path of a file whose load failed; kept aside before it is overwritten.
    std::string unreadPath;
    Unread unread = Unread::None;
};
