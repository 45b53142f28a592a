#include "tools/panelsim/SimModel.h"

#include "link/ProtocolCodes.h"
#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CModel.h"
#include "model/Helpers.h"
#include "tools/panelsim/CPanelSim.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The code a login is checked against, as every main panel model names it.
const char InstallerCodeId[] = "000";
// A flash address counts blocks of this many bytes.
constexpr int FlashBlockBytes = 16;

// The descriptor a panel gives for a code: memory kind and type in bits 3-6
// of the first byte, the address in the rest. False when the code has no
// descriptor form.
bool descriptorFor(const CCodi& code, int address, unsigned char& b0, unsigned char& b1)
{
    int kind = -1;
    if (code.getMemory() == CCodi::MemoryRam) {
        switch (code.getType()) {
        case CCodi::TypeBitmask: kind = 0x48; break;
        case CCodi::TypeDecimal: kind = 0x50; break;
        case CCodi::TypeNibble6: kind = 0x58; break;
        case CCodi::TypeHoraQuart: kind = 0x68; break;
        default: break;
        }
    } else {
        switch (code.getType()) {
        case CCodi::TypeBitmask:
            if (address >= 0x800 && address < 0x1000) {
                kind = 0x38;
                address -= 0x800;
            } else {
                kind = 0x00;
            }
            break;
        case CCodi::TypeDecimal: kind = 0x08; break;
        case CCodi::TypeNibble2: kind = 0x10; break;
        case CCodi::TypeNibble4: kind = 0x18; break;
        case CCodi::TypeNibble6: kind = 0x20; break;
        case CCodi::TypeNibble28: kind = 0x28; break;
        case CCodi::TypeHoraQuart: kind = 0x30; break;
        case CCodi::TypeString:
            // Strings live in 16-byte slots from 0x1000.
            if (address >= 0x1000 && address < 0x2000 && address % 16 == 0) {
                b0 = 0x40;
                b1 = static_cast<unsigned char>((address - 0x1000) / 16);
                return true;
            }
            return false;
        default: break;
        }
    }
    if (kind < 0 || address < 0 || address > 0x7FF)
        return false;
    b0 = static_cast<unsigned char>(kind | (address >> 8));
    b1 = static_cast<unsigned char>(address & 0xFF);
    return true;
}

// Writes the code's default value where the panel keeps it.
void storeDefault(CPanelSim& panel, CCodi& code, int component)
{
    if (code.getAddress().empty())
        return;
    code.resetToDefault();
    int size = code.updateSize();
    const unsigned char* bytes = code.valueToBytes();
    if (!bytes || size <= 0)
        return;
    CPanelSim::Bytes value(bytes, bytes + size);
    int address = hexToInt(code.getAddress()) + code.getOffset();
    if (code.getMemory() == CCodi::MemoryRam)
        panel.writeRam(address, value, component);
    else
        panel.writeEeprom(address, value, component);
}

// A flash table holds the model's defaults from the start, as a new
// installation of the model does: a fresh panel verifies against one.
void storeFlashTable(CPanelSim& panel, CFlashGrup& table, int station)
{
    if (table.getKind() != CFlashGrup::KindTable || table.getBytesPerElement() <= 0 || !table.revertValues())
        return;
    const int base = hexToInt(table.getAddrBase()) * FlashBlockBytes;
    const int bytes = table.getBytesPerElement();
    for (int e = 0; e < table.getElementCount(); ++e) {
        const unsigned char* element = table.getElementData(e);
        if (element)
            panel.writeFlash(base + e * bytes, CPanelSim::Bytes(element, element + bytes), station);
    }
}

// The station that answers on a group's own bus address: the component
// itself when the group names the component's address, else a station of
// its own on the bus, with its own memory. -1 for an address that is no
// hexadecimal text (the program would not reach a station with it either).
int stationFor(CPanelSim& panel, const std::string& busDir)
{
    if (!isHex(busDir))
        return -1;
    unsigned char address = static_cast<unsigned char>(hexToInt(busDir) & StationAddress::Mask);
    int index = panel.componentAt(address);
    return index >= 0 ? index : panel.addComponent(address);
}

// Where each code lives: a code held directly by a group with its own bus
// address is that station's, any other the component's (the program sends
// the codes of a subgroup without an address of its own to the component).
std::map<const CCodi*, int> codeStations(CPanelSim& panel, const CModel& model, int component,
                                         std::set<int>& stations)
{
    std::map<const CCodi*, int> where;
    stations.insert(component);
    for (int i = 0; i < model.getGroupCount(); ++i) {
        const CGrup* group = model.getGroup(i);
        int station = group && group->hasBusDir() ? stationFor(panel, group->getBusDir()) : -1;
        if (station < 0)
            continue;
        stations.insert(station);
        for (int k = 0; k < group->getCodeCount(); ++k)
            where[group->getCode(k)] = station;
    }
    // A flash group with an address of its own has all its frames go there.
    for (int i = 0; i < model.getFlashGroupCount(); ++i) {
        const CFlashGrup* flash = model.getFlashGroup(i);
        if (flash && flash->hasBusDir()) {
            int station = stationFor(panel, flash->getBusDir());
            if (station >= 0)
                stations.insert(station);
        }
    }
    return where;
}

}  // namespace

namespace SimModel {

std::vector<unsigned char> sampleEvent(int format, int index, int bytesPerEvent)
{
    std::vector<unsigned char> record;
    unsigned char zone = static_cast<unsigned char>(index % 8 + 1);
    unsigned char minute = static_cast<unsigned char>(index % 60);
    bool contactId = format == 3 || (format == 2 && index % 2 == 1);
    if (!contactId) {
        // Compact record: burglary (event index 11) on a zone, new or restore
        // by turns, 14:mm:05 on 12/12/2026 in area 1.
        record = {static_cast<unsigned char>((index % 2 == 0 ? 0x80 : 0x00) | 11),
                  static_cast<unsigned char>(zone - 1), 14, minute, 5, 12, 0x0C, 26};
    } else if (format == 3 && index % 4 == 3) {
        // Phone call: outgoing GSM data call, OK, to 555 123.
        record = {0xFE, 0x31, 0x55, 0x51, 0x23, 0xFF, 0xFF, 0xFF, 0x11, 12, 12, 26, 14, minute, 5};
    } else {
        // Contact ID: account 1234, new burglary 130 in area 01 on a zone.
        record = {0x12, 0x34, 0x18, 0x11, 0x30, 0x01, 0x00, static_cast<unsigned char>(zone << 4)};
        if (format == 3) {
            std::vector<unsigned char> tail = {0x11, 12, 12, 26, 14, minute, 5};
            record.insert(record.end(), tail.begin(), tail.end());
        }
    }
    record.resize(static_cast<size_t>(bytesPerEvent > 0 ? bytesPerEvent : 0), 0x00);
    return record;
}

bool load(CPanelSim& panel, const std::string& path, int component, std::string& error, int sampleEvents)
{
    CModel model;
    if (!model.loadFile(path)) {
        error = "Cannot load the model file " + path;
        return false;
    }
    if (!model.getBusDir().empty())
        panel.setBusAddress(static_cast<unsigned char>(hexToInt(model.getBusDir())), component);
    std::set<int> stations;
    const std::map<const CCodi*, int> codeStation = codeStations(panel, model, component, stations);
    auto stationOf = [&](const CCodi* code) {
        auto found = codeStation.find(code);
        return found == codeStation.end() ? component : found->second;
    };

    // Codes that the model leaves without an address are found by their
    // keypad address: the panel keeps them after the highest code below
    // 0x800 (strings in 16-byte slots from 0x1800) and tells where.
    int nextFree = 0;
    for (int i = 0; i < model.getCodeCount(); ++i) {
        CCodi* code = model.getCode(i);
        if (code && !code->getAddress().empty() && code->getMemory() != CCodi::MemoryRam) {
            int end = hexToInt(code->getAddress()) + code->getOffset() + code->updateSize();
            if (end <= 0x800)
                nextFree = std::max(nextFree, end);
        }
    }
    int nextString = 0x80;
    unsigned char b0Scratch = 0;
    unsigned char b1Scratch = 0;
    for (int i = 0; i < model.getCodeCount(); ++i) {
        CCodi* code = model.getCode(i);
        if (code && code->getAddress().empty() && !code->getKpAddress().empty()) {
            int size = std::max(1, code->updateSize());
            bool placed = false;
            if (code->getType() == CCodi::TypeString && nextString < 0x100)
                placed = code->setFromDescriptor(0x40, static_cast<unsigned char>(nextString++));
            else if (code->getType() != CCodi::TypeString && nextFree + size <= 0x800)
                placed = descriptorFor(*code, nextFree, b0Scratch, b1Scratch) &&
                         code->setFromDescriptor(b0Scratch, b1Scratch);
            if (placed && code->getType() != CCodi::TypeString)
                nextFree += size;
        }
        if (!code || code->getAddress().empty())
            continue;
        const int station = stationOf(code);
        storeDefault(panel, *code, station);
        int address = hexToInt(code->getAddress());
        unsigned char b0 = 0;
        unsigned char b1 = 0;
        if (!code->getKpAddress().empty() && descriptorFor(*code, address, b0, b1))
            panel.setDescriptor(hexToInt(code->getKpAddress()), b0, b1, station);
    }

    // A main panel checks a login against the installer code where the
    // model keeps it, in its own memory, whatever the program sent there.
    const CCodi* installer = component == 0 ? model.findCode(InstallerCodeId) : nullptr;
    if (installer && !installer->getAddress().empty() && installer->getMemory() != CCodi::MemoryRam &&
        installer->getType() == CCodi::TypeNibble4 && stationOf(installer) == 0)
        panel.placeInstallerCode(hexToInt(installer->getAddress()) + installer->getOffset());

    const CEstat& state = model.getState();
    panel.setOutputs(CPanelSim::Bytes(state.getOutputCount(), 0), component);
    panel.setRelays(CPanelSim::Bytes(state.getRelayCount(), 0), component);
    // Mid-scale readings: every line and supply looks alive.
    panel.setAnalog(CPanelSim::Bytes(state.getAnalogCount(), 0x80), component);
    panel.setWireless(CPanelSim::Bytes(state.getWirelessCount() / 2, 0), component);

    const CEvents& events = model.getEvents();
    if (events.getCapacity() > 0 && events.getBytesPerEvent() > 0) {
        bool inFlash = !events.isInMemory();
        int address = hexToInt(inFlash ? events.getFlashAddress() : events.getAddress());
        panel.setEventRing(inFlash, address, events.getBytesPerEvent(), events.getCapacity(), component);
        for (int i = 0; i < sampleEvents; ++i)
            panel.addEvent(sampleEvent(events.getFormat(), i, events.getBytesPerEvent()), component);
    }
    for (int i = 0; i < model.getFlashGroupCount(); ++i) {
        CFlashGrup* flash = model.getFlashGroup(i);
        if (!flash)
            continue;
        const int station = flash->hasBusDir() ? stationFor(panel, flash->getBusDir()) : component;
        if (station >= 0)
            storeFlashTable(panel, *flash, station);
    }
    // The radio coverage code lives in memory like any other code.
    CEstat& live = model.getState();
    if (live.hasCoverage())
        storeDefault(panel, live.getCoverageCode(), component);
    for (int station : stations)
        panel.storeFactory(station);
    return true;
}

}  // namespace SimModel
