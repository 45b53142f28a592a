#pragma once
// A controller connected to the simulated panel, with the tree items of the
// main component's live pages, event list and flash groups at hand, and the
// frames the panel received read back by command and address.

#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CGrup.h"
#include "tests/controller/PanelFixture.h"

#include <memory>
#include <string>
#include <vector>

class LiveFixture : public PanelFixture {
protected:
    // The item under the main component's item, by labels.
    TreeItemId item(const std::vector<std::string>& labels) const
    {
        std::vector<std::string> path{gestor->installation.getMainComponent().getDescr()};
        path.insert(path.end(), labels.begin(), labels.end());
        const TreeItemId found = tree.path(path);
        EXPECT_NE(found, NoTreeItem) << path.back();
        return found;
    }

    // A group of the component by its id.
    static CGrup* groupById(const CModel& model, const std::string& id)
    {
        for (int i = 0; i < model.getGroupCount(); ++i)
            if (model.getGroup(i)->getId() == id)
                return model.getGroup(i);
        ADD_FAILURE() << "no group " << id;
        return nullptr;
    }

    CEstat& state() { return main().getState(); }
    CEvents& events() { return main().getEvents(); }

    // Memory addresses of the Read frames the panel received, in order
    // (RAM reads carry 0xC0 in their first address byte).
    std::vector<int> readAddresses() const
    {
        std::vector<int> addresses;
        for (const Bytes& frame : frames(CommandCode::Read))
            addresses.push_back((frame[4] & 0x3F) * 256 + frame[5]);
        return addresses;
    }
    // Remote command codes the panel received, in order.
    std::vector<unsigned char> remoteCodes() const
    {
        std::vector<unsigned char> codes;
        for (const Bytes& frame : frames(CommandCode::RemoteCommand))
            codes.push_back(frame[4]);
        return codes;
    }
    static bool hasSourceFlag(const Bytes& frame) { return (frame[2] & StationAddress::SourceFlag) != 0; }

    // Bytes as two hexadecimal digits each, for comparing what the program
    // holds with what the panel holds.
    static std::string hex(const Bytes& bytes)
    {
        std::string text;
        for (unsigned char b : bytes)
            text += (b < 0x10 ? "0" : "") + intToHexString(b) + " ";
        return text;
    }

    // Compact records whose minute tells the event's number, from from to
    // to - 1, added to the panel's ring.
    void addEvents(int from, int to)
    {
        for (int n = from; n < to; ++n)
            panel.addEvent({0x8B, 0, 14, static_cast<unsigned char>(n), 5, 12, 0x0C, 26});
        eventsWritten = to;
    }
    int eventsWritten = 0;
    // The event list read from a ring of compact 8-byte records at 0600,
    // with records 0-4 written in it (five replies).
    static constexpr int EventRing = 0x0600;
    static constexpr int EventBytes = 8;
    void useCompactEventRing()
    {
        events().reset();
        events().setCapacity(100);
        events().setBytesPerEvent(EventBytes);
        events().setFormat(EventLogCompact);
        events().setAddress(intToHexString(EventRing));
        panel.setEventRing(false, EventRing, EventBytes, 100);
        addEvents(0, 5);
    }
    // A block group of nineteen one-byte codes two bytes apart (37 bytes,
    // five replies); the panel's bytes count up from a first value.
    static constexpr int BlockAddress = 0x0400;
    static constexpr int BlockCodes = 19;
    static constexpr int BlockStride = 2;
    void makeBlock(const std::string& name)
    {
        block.setSeguits();
        block.setDistancia(BlockStride);
        block.setDescr(name);
        for (int k = 0; k < BlockCodes; ++k) {
            blockCodes.push_back(std::make_unique<CCodi>());
            CCodi& code = *blockCodes.back();
            code.setKpAddress(intToHexString(0xA0 + k));
            code.setType(2);
            code.setMemory(2);
            code.setAddress(intToHexString(BlockAddress));
            code.setValue("200");
            block.addCode(&code);
        }
        panelBlock(1);
    }
    void panelBlock(int first)
    {
        Bytes image(static_cast<size_t>(BlockCodes * BlockStride), 0);
        for (int k = 0; k < BlockCodes; ++k)
            image[static_cast<size_t>(k * BlockStride)] = static_cast<unsigned char>(first + k);
        panel.writeEeprom(BlockAddress, image);
    }
    std::string heldBlock()
    {
        std::string text;
        for (auto& code : blockCodes)
            text += hex(bytesOf(code.get()));
        return text;
    }
    std::string panelBlockText() const
    {
        std::string text;
        for (int k = 0; k < BlockCodes; ++k)
            text += hex(panel.readEeprom(BlockAddress + k * BlockStride, 1));
        return text;
    }
    CGrup block;
    std::vector<std::unique_ptr<CCodi>> blockCodes;

    // The minutes of the events the program lists, and of those written.
    std::string heldEvents()
    {
        std::string text;
        for (int i = 0; i < events().getCount(); ++i)
            text += events().getEvent(i)->getTime().substr(3, 2) + " ";
        return text;
    }
    std::string panelEvents() const
    {
        std::string text;
        for (int n = 0; n < eventsWritten; ++n)
            text += (n < 10 ? "0" : "") + intToString(n) + " ";
        return text;
    }
};
