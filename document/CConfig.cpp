#include "document/CConfig.h"

#include "document/ShippedSettings.h"
#include "document/TextFile.h"
#include "document/XmlEscape.h"
#include "model/XmlParser.h"
#include "platform/FileSystemName.h"
#include "platform/KeepAside.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* FormatErrorText = "Incorrect XML format";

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
    if (!TextFile::readJoined(path, text, error))
        return false;
    clear();
    lastNode.clear();
    XmlParser parser;
    parser.setNotify(this);
    if (text.empty() || !parser.parse(text, 0, static_cast<int>(text.size()) - 1)) {
        error = FormatErrorText;
        badFilePath = path;
        return false;
    }
    badFilePath.clear();
    return true;
}

bool CConfig::loadOrShipped(const std::string& path)
{
    if (load(path))
        return true;
    std::string keptAs;
    if (badFilePath.empty()) {
        error += "; the defaults are used";
    } else if (keepBadFile(path, keptAs)) {
        error = path + ": " + FormatErrorText + (keptAs.empty() ? "" : "; kept as " + keptAs) +
                ", the defaults are used";
    } else {
        // The next save tries again before it writes over the file.
        error = path + ": " + FormatErrorText + "; I couldn't keep it as " + path + KeepAside::Suffix +
                ", the defaults are used";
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

bool CConfig::keepBadFile(const std::string& path, std::string& keptAs)
{
    if (badFilePath.empty() || badFilePath != path)
        return true;
    // A file kept from an earlier start may hold the installer's only copy of
    // their settings: this one goes under a name of its own.
    const std::string native = toFileSystemName(path);
    std::string keptNative;
    std::string reason;
    if (!KeepAside::copy(native, keptNative, reason)) {
        // A file that vanished meanwhile has nothing left to keep.
        // One that cannot even be looked at may still be there.
        std::error_code ec;
        if (std::filesystem::exists(native, ec) || ec) {
            error = std::string(TextFile::OpenFailedText) + path + KeepAside::Suffix + " (" + reason + ")";
            return false;
        }
    }
    keptAs = keptNative.empty() ? std::string() : path + keptNative.substr(native.size());
    badFilePath.clear();
    return true;
}

bool CConfig::save(const std::string& path)
{
    std::string text;
    toXml(text);
    std::string keptAs;
    if (!keepBadFile(path, keptAs))
        return false;
    return TextFile::writeAtomic(path, text, error);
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
