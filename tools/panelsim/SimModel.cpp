#include "tools/panelsim/SimModel.h"

#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CModel.h"
#include "model/Helpers.h"
#include "tools/panelsim/CPanelSim.h"

namespace {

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

}  // namespace

namespace SimModel {

bool load(CPanelSim& panel, const std::string& path, int component, std::string& error)
{
    CModel model;
    if (!model.loadFile(path)) {
        error = "Cannot load the model file " + path;
        return false;
    }
    if (component == 0 && !model.getBusDir().empty())
        panel.setBusAddress(static_cast<unsigned char>(hexToInt(model.getBusDir())));

    for (int i = 0; i < model.getCodeCount(); ++i) {
        CCodi* code = model.getCode(i);
        if (!code || code->getAddress().empty())
            continue;
        int address = hexToInt(code->getAddress());
        code->resetToDefault();
        int size = code->updateSize();
        const unsigned char* bytes = code->valueToBytes();
        if (bytes && size > 0) {
            CPanelSim::Bytes value(bytes, bytes + size);
            if (code->getMemory() == CCodi::MemoryRam)
                panel.writeRam(address + code->getOffset(), value, component);
            else
                panel.writeEeprom(address + code->getOffset(), value, component);
        }
        unsigned char b0 = 0;
        unsigned char b1 = 0;
        if (!code->getKpAddress().empty() && descriptorFor(*code, address, b0, b1))
            panel.setDescriptor(hexToInt(code->getKpAddress()), b0, b1, component);
    }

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
    }
    panel.storeFactory(component);
    return true;
}

}  // namespace SimModel
