#include "document/CConfig.h"

#include "document/ShippedSettings.h"
#include "document/TextFile.h"
#include "document/XmlEscape.h"
#include "model/XmlParser.h"
#include "platform/FileSystemName.h"
#include "platform/KeepAside.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Nothing at all stands at the path, not even a link that names nothing.
bool nothingAt(const std::string& native)
{
    struct stat st;
    return ::lstat(native.c_str(), &st) != 0 && errno == ENOENT;
}

constexpr const char* FormatErrorText = "Incorrect XML format";

// Said at start-up of a settings file no save can replace.
constexpr const char* NotKeptText =
    ", and the recent installations and the connection settings of this session will not be kept";

// Why what stands at a path was not read as a settings file, for the
// installer to mend it: empty when nothing stands there.
std::string whyNotRead(const std::string& native)
{
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : std::string("It cannot be reached: ") + std::strerror(errno);
    if (S_ISLNK(st.st_mode) && ::stat(native.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return std::string("It is a link that cannot be followed: ") + std::strerror(errno);
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(native.c_str(), target.data(), target.size());
        target.resize(length > 0 ? static_cast<size_t>(length) : 0);
        std::string shown;
        fromFileSystemName(target, shown);
        return "It is a link to " + shown + ", which does not exist";
    }
    if (S_ISDIR(st.st_mode))
        return "It is a folder, not a file";
    if (S_ISFIFO(st.st_mode))
        return "It is a FIFO (named pipe), not a file";
    if (!S_ISREG(st.st_mode))
        return "It is a device or a socket, not a file";
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::string("It cannot be read: ") + std::strerror(errno);
    ::close(fd);
    return "It could not be read to its end";
}

// Connection types that keep settings in config.xml, in file order.
constexpr int LocalType = 1;
constexpr int ModemType = 2;
constexpr int ModemGsmType = 3;
constexpr int TcpipType = 4;

struct Section {
    int type;
    const char* name;
};

// The connection maps in the order the file lists them.
constexpr Section ConnectionSections[] = {
    {LocalType, "local"}, {ModemType, "modem"}, {ModemGsmType, "modem-gsm"}, {TcpipType, "tcpip"},
};

} // namespace

const CConfig::Map* CConfig::mapOfType(int type) const
{
    switch (type) {
    case LocalType: return &local;
    case ModemType: return &modem;
    case ModemGsmType: return &modemGsm;
    case TcpipType: return &tcpip;
    default: return nullptr;
    }
}

CConfig::Map* CConfig::mapOfType(int type)
{
    return const_cast<Map*>(static_cast<const CConfig*>(this)->mapOfType(type));
}

void CConfig::clear()
{
    local.clear();
    modem.clear();
    modemGsm.clear();
    tcpip.clear();
    recent.clear();
    connectionType = 0;
    inConnections = false;
    currentMap = nullptr;
}

bool CConfig::load(const std::string& path)
{
    std::string text;
    if (!TextFile::readJoined(path, text, error)) {
        // Whatever stands at the path and was not read (too large, not
        // readable, a link to such a file) holds settings nobody has seen:
        // no save replaces it unseen. Nothing there is nothing to keep.
        const std::string native = toFileSystemName(path);
        const bool nothingThere = nothingAt(native);
        // The reader says why of a file too large; anything else the
        // installer can only mend once told what stands there.
        if (!nothingThere && error == TextFile::ReadFailedText + path) {
            const std::string reason = whyNotRead(native);
            if (!reason.empty())
                error += "\n" + reason;
        }
        unread = nothingThere ? Unread::None : Unread::NotRead;
        unreadPath = nothingThere ? std::string() : path;
        return false;
    }
    clear();
    lastNode.clear();
    XmlParser parser;
    parser.setNotify(this);
    if (text.empty() || !parser.parse(text, 0, static_cast<int>(text.size()) - 1)) {
        error = FormatErrorText;
        unread = Unread::Malformed;
        unreadPath = path;
        return false;
    }
    unread = Unread::None;
    unreadPath.clear();
    return true;
}

bool CConfig::loadOrShipped(const std::string& path)
{
    if (load(path))
        return true;
    const std::string failure = unread == Unread::Malformed ? path + ": " + FormatErrorText : error;
    std::string keptAs;
    std::string reason;
    switch (keepUnreadFile(path, keptAs, reason)) {
    case Kept::Nothing:
        error = failure + "; the defaults are used";
        break;
    case Kept::LeftAsItIs:
        // The exit's save cannot write in its place either.
        error = failure + "; the defaults are used" + NotKeptText;
        break;
    case Kept::Aside:
        error = failure + "; kept as " + keptAs + ", the defaults are used";
        break;
    case Kept::Failed:
        // The next save tries again before it writes over the file.
        error = failure + "; I couldn't keep it as " + path + KeepAside::Suffix + " (" + reason +
                "), the defaults are used";
        break;
    }
    takeShippedSettings();
    return false;
}

void CConfig::takeShippedSettings()
{
    oem.clear();
    clear();
    lastNode.clear();
    const std::string_view text = ShippedSettingsText;
    XmlParser parser;
    parser.setNotify(this);
    parser.parse(text, 0, static_cast<int>(text.size()) - 1);
    inConnections = false;
    currentMap = nullptr;
    lastNode.clear();
}

CConfig::Kept CConfig::keepUnreadFile(const std::string& path, std::string& keptAs, std::string& reason)
{
    keptAs.clear();
    if (unreadPath.empty() || unreadPath != path)
        return Kept::Nothing;
    const std::string native = toFileSystemName(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            reason = std::strerror(errno);
            return Kept::Failed;
        }
        // A file that vanished meanwhile has nothing left to keep.
        unreadPath.clear();
        return Kept::Nothing;
    }
    // A file kept from an earlier start may hold the installer's only copy of
    // their settings: this one goes under a name of its own.
    std::string keptNative;
    bool kept = false;
    if (S_ISLNK(st.st_mode)) {
        // The link itself is kept: the file it names, wherever that is, is
        // neither copied nor written through.
        kept = KeepAside::move(native, keptNative, reason);
    } else if (S_ISREG(st.st_mode)) {
        // A file read whole stays where it is until the save replaces it; one
        // that was not read is renamed, which costs nothing whatever its size
        // and needs none of its bytes. Where no copy can be made (a full
        // disk), the rename keeps it all the same.
        kept = (unread == Unread::Malformed && KeepAside::copy(native, keptNative, reason)) ||
               KeepAside::move(native, keptNative, reason);
    } else {
        // A folder, a FIFO or a device is no settings file to keep or to
        // replace: it stays as it is, and no save writes in its place.
        return Kept::LeftAsItIs;
    }
    if (!kept && !nothingAt(native))
        return Kept::Failed;
    keptAs = kept ? path + keptNative.substr(native.size()) : std::string();
    unreadPath.clear();
    return kept ? Kept::Aside : Kept::Nothing;
}

bool CConfig::save(const std::string& path)
{
    std::string text;
    toXml(text);
    std::string keptAs;
    std::string reason;
    switch (keepUnreadFile(path, keptAs, reason)) {
    case Kept::Nothing:
    case Kept::Aside:
        return TextFile::writeAtomic(path, text, error);
    case Kept::LeftAsItIs:
        error = std::string(TextFile::OpenFailedText) + path;
        return false;
    case Kept::Failed:
        error = std::string(TextFile::OpenFailedText) + path + KeepAside::Suffix + " (" + reason + ")";
        return false;
    }
    return false;
}

void CConfig::appendMap(std::string& text, const Map& map, const char* indent)
{
    for (const auto& [key, value] : map) {
        text += indent;
        XmlEscape::appendElement(text, key, value);
        text += '\n';
    }
}

bool CConfig::toXml(std::string& text) const
{
    text = "<config>\n\t<oem>\n";
    appendMap(text, oem, "\t\t");
    text += "\t</oem>\n\t<ini>\n";
    for (const std::string& path : recent) {
        text += "\t\t";
        XmlEscape::appendElement(text, "ultim", path);
        text += '\n';
    }
    text += "\t</ini>\n\t<conexions>\n";
    for (const Section& section : ConnectionSections) {
        const Map* map = mapOfType(section.type);
        if (map->empty())
            continue;
        text += "\t\t<";
        text += section.name;
        text += ">\n";
        appendMap(text, *map, "\t\t\t");
        text += "\t\t</";
        text += section.name;
        text += ">\n";
    }
    text += "\t</conexions>\n</config>\n";
    return true;
}

const std::string& CConfig::getOem(const std::string& key)
{
    return oem[key];
}

bool CConfig::setConnectionType(int type)
{
    connectionType = type;
    return true;
}

const std::string& CConfig::getConnectionValue(const std::string& key)
{
    currentMap = mapOfType(connectionType);
    if (currentMap == nullptr)
        return emptyText;
    return (*currentMap)[key];
}

bool CConfig::setConnectionValue(const std::string& key, const std::string& value)
{
    currentMap = mapOfType(connectionType);
    if (currentMap == nullptr)
        return false;
    (*currentMap)[key] = value;
    return true;
}

const std::string& CConfig::getLastInstallation(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= recent.size())
        return emptyText;
    return recent[static_cast<size_t>(index)];
}

void CConfig::addLastInstallation(const std::string& path)
{
    auto found = std::find(recent.begin(), recent.end(), path);
    if (found != recent.end()) {
        std::rotate(recent.begin(), found, found + 1);
        return;
    }
    recent.insert(recent.begin(), path);
    if (recent.size() > MaxRecent)
        recent.resize(MaxRecent);
}

void CConfig::foundNode(std::string_view name, std::string_view)
{
    if (name == "conexions") {
        inConnections = true;
    } else {
        bool section = false;
        for (const Section& s : ConnectionSections) {
            if (name == s.name) {
                currentMap = mapOfType(s.type);
                section = true;
            }
        }
        if (!section)
            inConnections = false;
    }
    lastNode = name;
}

bool CConfig::isSectionName(std::string_view name)
{
    if (name == "oem" || name == "ini" || name == "conexions")
        return true;
    for (const Section& s : ConnectionSections)
        if (name == s.name)
            return true;
    return false;
}

void CConfig::foundElement(std::string_view name, std::string_view value, std::string_view)
{
    // A section written empty reaches us as a leaf holding the indentation
    // between its tags; it is no entry of the section before it.
    if (isSectionName(name))
        return;
    if (inConnections) {
        if (currentMap != nullptr)
            (*currentMap)[std::string(name)] = XmlEscape::decode(value);
    } else if (lastNode == "oem") {
        oem[std::string(name)] = XmlEscape::decode(value);
    } else if (lastNode == "ini" && name == "ultim") {
        if (recent.size() < MaxRecent)
            recent.push_back(XmlEscape::decode(value));
    }
}

void CConfig::endNode(std::string_view, std::string_view)
{
}
