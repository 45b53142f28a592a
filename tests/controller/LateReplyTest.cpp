// Replies that come after the request they answer has been dealt with: the
// panel answers a request the program repeated, because its first answer
// came after the acknowledgement wait, once more. Whatever is read next must
// take its value from its own request.

#include "tests/controller/LiveFixture.h"

#include "model/CCodi.h"
#include "model/CFlashGrup.h"
#include "model/CMesura.h"

#include <functional>
#include <memory>
#include <ostream>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int EventRing = 0x0600;
constexpr int EventBytes = 8;
constexpr int FlashBlockBytes = 16;
// Longer than any pause of the program between two reads of one operation.
constexpr int InstallerPauseMs = 1000;

// The table of reads below works on the fixture from outside it.
class LateReplies : public LiveFixture {
public:
    using LiveFixture::events;
    using LiveFixture::item;
    using LiveFixture::state;
    using PanelFixture::main;
    using ControllerFixture::gestor;
    using PanelFixture::panel;

protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        connectBy(ConnectionType::TCPIP);
    }

public:
    static std::string hex(const Bytes& bytes)
    {
        std::string text;
        for (unsigned char b : bytes)
            text += intToHexString(b) + " ";
        return text;
    }
    // What the program holds of some codes, and what the panel holds there.
    std::string heldCodes(const std::vector<std::string>& ids)
    {
        std::string text;
        for (const std::string& id : ids)
            text += hex(bytesOf(main().findCode(id)));
        return text;
    }
    std::string panelCodes(const std::vector<std::string>& ids)
    {
        std::string text;
        for (const std::string& id : ids)
            text += hex(panelBytes(main().findCode(id)));
        return text;
    }
    void bumpCodes(const std::vector<std::string>& ids)
    {
        for (const std::string& id : ids) {
            CCodi* code = main().findCode(id);
            Bytes bytes = panelBytes(code);
            for (unsigned char& b : bytes)
                b = static_cast<unsigned char>(b + 1);
            panel.writeEeprom(eepromAddress(code), bytes);
        }
    }

    // A code the panel keeps at the place its keypad address names.
    bool resolve()
    {
        resolved = std::make_unique<CCodi>();
        resolved->setKpAddress("0077");
        gestor->currentComponent = &main();
        return gestor->resolveCodeAddress(main().getBusDir(), resolved.get());
    }
    std::unique_ptr<CCodi> resolved;
    std::string descriptorPlace = "0210";

    std::string heldSwitches()
    {
        std::string text;
        for (int i = 0; i < state().getOutputCount(); ++i)
            text += state().getOutput(i)->getValueText() + " ";
        for (int i = 0; i < state().getRelayCount(); ++i)
            text += state().getRelay(i)->getValueText() + " ";
        return text;
    }
    Bytes outputs{1, 0, 1, 0};
    Bytes relays{0, 1};
    std::string panelSwitches() const
    {
        std::string text;
        for (unsigned char b : outputs)
            text += std::string(b ? "Enabled" : "Disabled") + " ";
        for (unsigned char b : relays)
            text += std::string(b ? "Enabled" : "Disabled") + " ";
        return text;
    }

    // Compact records whose minute tells the event's number.
    void addEvents(int from, int to)
    {
        for (int n = from; n < to; ++n)
            panel.addEvent({0x8B, 0, 14, static_cast<unsigned char>(n), 5, 12, 0x0C, 26});
        eventsWritten = to;
    }
    int eventsWritten = 0;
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

    CFlashGrup& phoneBook() { return *main().getFlashGroup(0); }
    int flashBase() { return hexToInt(phoneBook().getAddrBase()) * FlashBlockBytes; }
    std::string heldTable()
    {
        CFlashGrup& table = phoneBook();
        const unsigned char* first = table.getElementData(0);
        return hex(Bytes(first, first + table.getElementCount() * table.getBytesPerElement()));
    }
    std::string panelTable()
    {
        return hex(panel.readFlash(flashBase(), phoneBook().getElementCount() * phoneBook().getBytesPerElement()));
    }
};

struct Path {
    const char* name;
    std::function<void(LateReplies&)> prepare;
    std::function<bool(LateReplies&)> read;
    // The panel's data changes between the two reads.
    std::function<void(LateReplies&)> change;
    std::function<std::string(LateReplies&)> held;
    std::function<std::string(LateReplies&)> panelHolds;
};

void PrintTo(const Path& path, std::ostream* out)
{
    *out << path.name;
}

const std::vector<std::string> SingleCodes{"tentrada", "ipcra"};
const std::vector<std::string> ExitTimes{"tsortida1", "tsortida2", "tsortida3", "tsortida4"};

class LateDuplicates : public LateReplies, public ::testing::WithParamInterface<Path> {};

TEST_P(LateDuplicates, NothingStoredComesFromAnotherRequest)
{
    const Path& path = GetParam();
    path.prepare(*this);
    // The copies come while the read goes on, or once it has ended.
    for (int lateMs : {2100, 10000}) {
        SCOPED_TRACE(lateMs);
        // Every reply of this read comes a second time, late.
        const int copies = 1000;
        panel.faults().lateDuplicate = copies;
        panel.faults().lateDuplicateMs = lateMs;
        ASSERT_TRUE(path.read(*this)) << gestor->getLastError();
        EXPECT_EQ(path.held(*this), path.panelHolds(*this)) << "read with late copies";
        EXPECT_LT(panel.faults().lateDuplicate, copies) << "no reply was copied";
        if (lateMs == 10000)
            EXPECT_NE(panel.nextDue(), -1) << "the copies come after the read";

        panel.faults().lateDuplicate = 0;
        path.change(*this);
        // The copies are on the line before the next read begins.
        clock.advance(lateMs + InstallerPauseMs);
        EXPECT_LE(panel.nextDue(), clock.now());
        ASSERT_TRUE(path.read(*this)) << gestor->getLastError();
        EXPECT_EQ(path.held(*this), path.panelHolds(*this)) << "next read";
        // The program took every copy off the line.
        EXPECT_EQ(panel.nextDue(), -1);
        // Nothing of either read is left for a later one.
        gestor->protocol.poll(0);
        EXPECT_EQ(gestor->protocol.getQueueSize(), 0);
        path.change(*this);
    }
    EXPECT_TRUE(gestor->isConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LateDuplicates,
    ::testing::Values(
        Path{"CodeReads", [](LateReplies& t) { t.gestor->currentComponent = &t.main(); },
             [](LateReplies& t) {
                 for (const std::string& id : SingleCodes)
                     if (!t.gestor->receiveCode(t.main().findCode(id), false))
                         return false;
                 return true;
             },
             [](LateReplies& t) { t.bumpCodes(SingleCodes); },
             [](LateReplies& t) { return t.heldCodes(SingleCodes); },
             [](LateReplies& t) { return t.panelCodes(SingleCodes); }},
        Path{"AddressResolution", [](LateReplies& t) { t.panel.setDescriptor(0x77, 0x18 | 0x02, 0x10); },
             [](LateReplies& t) { return t.resolve(); },
             [](LateReplies& t) {
                 const bool first = t.descriptorPlace == "0210";
                 t.panel.setDescriptor(0x77, 0x18 | 0x02, first ? 0x20 : 0x10);
                 t.descriptorPlace = first ? "0220" : "0210";
             },
             [](LateReplies& t) { return t.resolved->getAddress(); },
             [](LateReplies& t) { return t.descriptorPlace; }},
        Path{"BlockReads", [](LateReplies&) {},
             [](LateReplies& t) { return t.gestor->receive(t.item({"Exit times"})); },
             [](LateReplies& t) { t.bumpCodes(ExitTimes); },
             [](LateReplies& t) { return t.heldCodes(ExitTimes); },
             [](LateReplies& t) { return t.panelCodes(ExitTimes); }},
        Path{"State", [](LateReplies& t) { t.panel.setStatusBlock({0x01, 0, 0, 0, 0x02, 0, 0x01, 0, 0, 0}); },
             [](LateReplies& t) { return t.gestor->readState(false); },
             [](LateReplies& t) {
                 Bytes block = t.panel.statusBlock();
                 block[0] ^= 0x03;
                 block[4] ^= 0x03;
                 block[6] ^= 0x02;
                 t.panel.setStatusBlock(block);
             },
             [](LateReplies& t) {
                 return intToString(t.state().getAreaState()) + " " + intToString(t.state().isZoneDetected(0)) +
                        intToString(t.state().isZoneBypassed(0));
             },
             [](LateReplies& t) {
                 const Bytes block = t.panel.statusBlock();
                 return intToString(block[6]) + " " + intToString(block[0] & 1) + intToString(block[4] & 1);
             }},
        Path{"OutputsAndRelays",
             [](LateReplies& t) {
                 t.panel.setOutputs(t.outputs);
                 t.panel.setRelays(t.relays);
             },
             [](LateReplies& t) { return t.gestor->receiveOutputStates() && t.gestor->receiveRelayStates(); },
             [](LateReplies& t) {
                 for (unsigned char& b : t.outputs)
                     b ^= 1;
                 for (unsigned char& b : t.relays)
                     b ^= 1;
                 t.panel.setOutputs(t.outputs);
                 t.panel.setRelays(t.relays);
             },
             [](LateReplies& t) { return t.heldSwitches(); }, [](LateReplies& t) { return t.panelSwitches(); }},
        Path{"EventDownload",
             [](LateReplies& t) {
                 t.events().reset();
                 t.events().setCapacity(100);
                 t.events().setBytesPerEvent(EventBytes);
                 t.events().setFormat(EventLogCompact);
                 t.events().setAddress(intToHexString(EventRing));
                 t.panel.setEventRing(false, EventRing, EventBytes, 100);
                 t.addEvents(0, 5);
             },
             [](LateReplies& t) { return t.gestor->receive(t.item({"Events"})); },
             [](LateReplies& t) { t.addEvents(t.eventsWritten, t.eventsWritten + 5); },
             [](LateReplies& t) { return t.heldEvents(); }, [](LateReplies& t) { return t.panelEvents(); }},
        Path{"FlashReads",
             [](LateReplies& t) {
                 Bytes image(static_cast<size_t>(32 * 24));
                 for (size_t i = 0; i < image.size(); ++i)
                     image[i] = static_cast<unsigned char>(i);
                 t.panel.writeFlash(t.flashBase(), image);
             },
             [](LateReplies& t) { return t.gestor->receive(t.item({"Phone book"})); },
             [](LateReplies& t) {
                 Bytes image = t.panel.readFlash(t.flashBase(), 32 * 24);
                 for (unsigned char& b : image)
                     b = static_cast<unsigned char>(b ^ 0x5A);
                 t.panel.writeFlash(t.flashBase(), image);
             },
             [](LateReplies& t) { return t.heldTable(); }, [](LateReplies& t) { return t.panelTable(); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
