// Replies that come after the request they answer has been dealt with: the
// panel answers a request the program repeated, because its first answer
// came after the acknowledgement wait, once more; a slow panel acknowledges
// a frame and its repeat; a copy of an earlier reply is still on its way
// when the next request goes out. Whatever is read next must take its value
// from its own request, and every write the program reports must have
// reached the panel.

#include "tests/controller/LiveFixture.h"

#include "link/Frame.h"
#include "model/CCodi.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CMesura.h"

#include <functional>
#include <memory>
#include <ostream>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int FlashBlockBytes = 16;
// Longer than any pause of the program between two reads of one operation.
constexpr int InstallerPauseMs = 1000;
// Half the pause the link takes before a read request: a copy this long
// before the request arrives after the line was last read, if the program
// read it before that pause.
constexpr int CopyBeforeRequestMs = 50;

// The table of reads below works on the fixture from outside it.
class LateReplies : public LiveFixture {
public:
    using LiveFixture::addEvents;
    using LiveFixture::events;
    using LiveFixture::eventsWritten;
    using LiveFixture::heldEvents;
    using LiveFixture::hex;
    using LiveFixture::item;
    using LiveFixture::panelEvents;
    using LiveFixture::state;
    using LiveFixture::useCompactEventRing;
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

    // A block group of one-byte codes stride bytes apart at 0x0400, the
    // panel holding code k's number k + 1 there.
    void makeBlock(int codes, int stride)
    {
        block.setSeguits();
        block.setDistancia(stride);
        block.setDescr("Table");
        Bytes image(static_cast<size_t>((codes - 1) * stride + 1), 0);
        for (int k = 0; k < codes; ++k) {
            blockCodes.push_back(std::make_unique<CCodi>());
            CCodi& code = *blockCodes.back();
            code.setType(2);
            code.setMemory(2);
            code.setAddress("0400");
            code.setValue("200");
            block.addCode(&code);
            image[static_cast<size_t>(k * stride)] = static_cast<unsigned char>(k + 1);
        }
        panel.writeEeprom(0x0400, image);
        blockStride = stride;
        gestor->currentComponent = &main();
    }
    std::string heldBlock()
    {
        std::string text;
        for (auto& code : blockCodes)
            text += hex(bytesOf(code.get()));
        return text;
    }
    std::string panelBlock() const
    {
        std::string text;
        for (size_t k = 0; k < blockCodes.size(); ++k)
            text += hex(panel.readEeprom(0x0400 + static_cast<int>(k) * blockStride, 1));
        return text;
    }
    CGrup block;
    std::vector<std::unique_ptr<CCodi>> blockCodes;
    int blockStride = 1;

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

// How long after the program's last frame of one read the first request of
// the same read made straight after it reaches the panel: the same on every
// round, the clock being virtual.
int64_t gapBetweenReads(LateReplies& t, const Path& path)
{
    EXPECT_TRUE(path.read(t)) << t.gestor->getLastError();
    const std::vector<CPanelSim::Received> before = t.panel.received();
    EXPECT_TRUE(path.read(t)) << t.gestor->getLastError();
    const std::vector<CPanelSim::Received> after = t.panel.received();
    for (size_t i = before.size(); i < after.size(); ++i)
        if (Frame::isDataStart(after[i].bytes[0]))
            return after[i].time - before.back().time;
    ADD_FAILURE() << "no request";
    return 0;
}

const std::vector<std::string> SingleCodes{"tentrada", "ipcra"};
const std::vector<std::string> OneCode{"tentrada"};
const std::vector<std::string> ExitTimes{"tsortida1", "tsortida2", "tsortida3", "tsortida4"};

class LateDuplicates : public LateReplies, public ::testing::WithParamInterface<Path> {};

TEST_P(LateDuplicates, NothingStoredComesFromAnotherRequest)
{
    const Path& path = GetParam();
    path.prepare(*this);
    const int64_t gap = gapBetweenReads(*this, path);
    ASSERT_GT(gap, CopyBeforeRequestMs);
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
        if (lateMs == 10000) {
            EXPECT_NE(panel.nextDue(), -1) << "the copies come after the read";
        }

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

        // A copy of the last reply arrives in the pause before the next
        // read's request goes out.
        path.change(*this);
        panel.faults().pauseCopy = 1;
        panel.faults().pauseCopyMs = static_cast<int>(gap) - CopyBeforeRequestMs;
        ASSERT_TRUE(path.read(*this)) << gestor->getLastError();
        EXPECT_EQ(path.held(*this), path.panelHolds(*this)) << "read after a copy in its pause";
        EXPECT_EQ(panel.faults().pauseCopy, 0) << "no copy was sent";
        EXPECT_EQ(panel.nextDue(), -1);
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
        Path{"OneCode", [](LateReplies& t) { t.gestor->currentComponent = &t.main(); },
             [](LateReplies& t) { return t.gestor->receiveCode(t.main().findCode(OneCode[0]), false); },
             [](LateReplies& t) { t.bumpCodes(OneCode); }, [](LateReplies& t) { return t.heldCodes(OneCode); },
             [](LateReplies& t) { return t.panelCodes(OneCode); }},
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
             [](LateReplies& t) { t.useCompactEventRing(); },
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

// A late RAM reply echoing 0004, the first of a text read there, comes
// ahead of the answer to the read of an EEPROM code at 0004, in the same
// read of the line or 50 ms before it: the code takes its value from the
// EEPROM only, and a code that panel answers in RAM replies alone is still
// read.
TEST_F(LateReplies, ACodeInEepromTakesNoLateRamReplyEchoingItsAddress)
{
    gestor->currentComponent = &main();
    CCodi text;
    text.setType(CCodi::TypeString);
    text.setMemory(CCodi::MemoryRam);
    text.setAddress("0004");
    CCodi code;
    code.setType(CCodi::TypeDecimal);
    code.setMemory(CCodi::MemoryEeprom);
    code.setAddress("0004");
    panel.writeRam(0x0004, Bytes(16, 0xAA));
    for (const int gapMs : {0, 50}) {
        panel.writeEeprom(0x0004, {static_cast<unsigned char>(0x42 + gapMs)});
        // The copy leaves with the request's ACK, its answer the gap after.
        panel.faults().readAck = gapMs ? CPanelSim::Faults::ReadAck::First : CPanelSim::Faults::ReadAck::None;
        panel.faults().ackGapMs = gapMs;
        panel.faults().firstReplyCopy = 1;
        ASSERT_TRUE(gestor->receiveCode(&text, false)) << gestor->getLastError();
        ASSERT_TRUE(gestor->receiveCode(&code, false)) << gestor->getLastError();
        EXPECT_EQ(panel.faults().firstReplyCopy, 0) << "no copy was kept";
        EXPECT_EQ(bytesOf(&code), Bytes{static_cast<unsigned char>(0x42 + gapMs)})
            << "gap " << gapMs << ": the RAM byte was taken";
    }
    // A panel that gives every memory reply the RAM kind byte.
    panel.faults() = CPanelSim::Faults();
    panel.faults().readsAnsweredAs = CommandCode::DataRam;
    panel.writeEeprom(0x0004, {0x07});
    ASSERT_TRUE(gestor->receiveCode(&code, false)) << gestor->getLastError();
    EXPECT_EQ(bytesOf(&code), Bytes{0x07});
}

// A copy of a block's first reply, still on its way when the block is read
// again, comes ahead of that read's own replies: it holds the bytes of offset
// 0 once more and takes no other reply's place.
TEST_F(LateReplies, ABlockReadPlacesEveryReplyAtItsOffset)
{
    // Four codes eight bytes apart: four replies, one code in each.
    makeBlock(4, 8);
    gestor->busy = true;
    panel.faults().firstReplyCopy = 1;
    ASSERT_TRUE(gestor->receiveGroupBlock(&block, false)) << gestor->getLastError();
    EXPECT_EQ(heldBlock(), panelBlock());
    for (auto& code : blockCodes)
        code->setValue("200");
    ASSERT_TRUE(gestor->receiveGroupBlock(&block, false)) << gestor->getLastError();
    EXPECT_EQ(panel.faults().firstReplyCopy, 0) << "no copy was kept";
    EXPECT_EQ(heldBlock(), panelBlock());
    gestor->busy = false;
}

// A copy of the last block reply comes while the first write of the block
// waits for its ACK, and the third write is lost on its way: each write must
// wait for its own ACK, so the lost one goes again.
TEST_F(LateReplies, EveryWriteOfABlockWaitsForItsOwnAck)
{
    // 37 bytes: five writes.
    makeBlock(19, 2);
    gestor->busy = true;
    ASSERT_TRUE(gestor->receiveGroupBlock(&block, false)) << gestor->getLastError();
    for (size_t k = 0; k < blockCodes.size(); ++k)
        blockCodes[k]->setValue(intToString(static_cast<int>(100 + k)));
    panel.clearReceived();
    panel.faults().replyBeforeAck = 1;
    panel.faults().silenceAfter = 2;
    panel.faults().silence = 1;
    ASSERT_TRUE(gestor->sendGroupBlock(&block)) << gestor->getLastError();
    EXPECT_EQ(panel.faults().replyBeforeAck, 0) << "no copy was sent";
    EXPECT_EQ(panelBlock(), heldBlock());
    EXPECT_EQ(frames(CommandCode::DataEeprom).size(), 6u) << "five writes, one of them twice";
    gestor->busy = false;
}

// A slow panel acknowledges the first write of a long code only after the
// program's wait, and acknowledges its repeat too; the second write is lost
// on its way. That second ACK answers no later write.
TEST_F(LateReplies, ASlowPanelsSecondAckAcknowledgesNoOtherWrite)
{
    CCodi* name = main().findCode("nominst");
    ASSERT_TRUE(name && name->updateSize() > 8);
    name->setValue("Front door key");
    gestor->currentComponent = &main();
    gestor->busy = true;
    panel.faults().busy = 1;
    // The first write and its repeat are answered, the second write lost.
    panel.faults().silenceAfter = 2;
    panel.faults().silence = 1;
    ASSERT_TRUE(gestor->sendCode(name)) << gestor->getLastError();
    EXPECT_EQ(panel.faults().busy, 0);
    EXPECT_EQ(panelBytes(name), bytesOf(name));
    const std::vector<Bytes> writes = frames(CommandCode::DataEeprom);
    ASSERT_EQ(writes.size(), 4u) << "each write repeated once";
    // Two different writes in a row carry different sequence bits.
    EXPECT_NE(writes[1][1] & StationAddress::SequenceBit, writes[2][1] & StationAddress::SequenceBit);
    gestor->busy = false;
}

} // namespace
