#pragma once
// A controller talking to the panel simulator over its in-process line, in
// virtual time, for every connection type (the modem types through the
// simulator's modem).

#include "link/CLink.h"
#include "link/ProtocolCodes.h"
#include "model/CCodi.h"
#include "model/CModel.h"
#include "model/Helpers.h"
#include "tests/controller/ControllerFixture.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimModem.h"
#include "tools/panelsim/CSimStream.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

// The two ways a panel gives the offset byte of the replies to a read longer
// than one frame: each reply the offset of its own first byte, or every
// reply the request's offset (its replies then placed by the order they
// come in).
struct ReplyOffsets {
    const char* name;
    bool repeatRequestOffset;
};
inline const ReplyOffsets EveryReplyOffsets[] = {{"OwnOffsets", false}, {"RequestOffset", true}};
inline std::string replyOffsetsName(const ::testing::TestParamInfo<ReplyOffsets>& info)
{
    return info.param.name;
}

class PanelFixture : public ControllerFixture {
protected:
    using Bytes = std::vector<unsigned char>;

    void SetUp() override
    {
        ControllerFixture::SetUp();
        ASSERT_TRUE(gestor->newInstallation("KX100", "2")) << gestor->getLastError();
        panel.setBusAddress(static_cast<unsigned char>(hexToInt(main().getBusDir())));
    }

    CModel& main() { return gestor->installation.getMainComponent(); }
    // The computer's local time as the program reads it (month 1 to 12).
    static std::tm localTime(int year, int month, int day, int hour, int minute, int second)
    {
        std::tm time{};
        time.tm_year = year - 1900;
        time.tm_mon = month - 1;
        time.tm_mday = day;
        time.tm_hour = hour;
        time.tm_min = minute;
        time.tm_sec = second;
        return time;
    }
    void answerReadsAs(const ReplyOffsets& kind) { panel.faults().repeatOffset = kind.repeatRequestOffset; }

    // Settings of a connection of that type; the serial types get a line of
    // 9600 8N1 on COM1.
    void configure(int type, bool callback = false, bool special = false)
    {
        const bool modem = type == ConnectionType::Modem || type == ConnectionType::CSD;
        ASSERT_TRUE(gestor->setConnectionSettings(type, 1, modem ? "5550100" : "", callback, special, "127.0.0.1",
                                                  10001));
        if (type <= ConnectionType::CSD) {
            gestor->config.setConnectionValue("baud", "9600");
            gestor->config.setConnectionValue("bitsdata", "8");
            gestor->config.setConnectionValue("bitsstop", "0");
            gestor->config.setConnectionValue("paritat", "0");
        }
        gestor->link.setTestStream(modem ? &modemStream : &stream);
    }

    void connectBy(int type)
    {
        configure(type);
        ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
        panel.clearReceived();
    }

    // Good frames of that command the panel received, and their count. The
    // short reads with which the engine brings a line back to a known state
    // are no read of the program's: they are counted apart (probes()).
    std::vector<Bytes> frames(unsigned char command) const
    {
        std::vector<Bytes> found;
        for (const CPanelSim::Received& r : panel.received())
            if (r.crcGood && r.bytes.size() > 5 && Frame::isDataStart(r.bytes[0]) && r.bytes[3] == command &&
                !isLineProbe(r))
                found.push_back(r.bytes);
        return found;
    }
    int probes() const
    {
        const std::vector<CPanelSim::Received> received = panel.received();
        return static_cast<int>(std::count_if(received.begin(), received.end(), [this](const auto& r) {
            return r.crcGood && isLineProbe(r);
        }));
    }
    // A frame the engine sent as a probe, at the moment it went out.
    bool isLineProbe(const CPanelSim::Received& received) const
    {
        const auto& sent = gestor->protocol.probeTransmissions();
        return std::any_of(sent.begin(), sent.end(), [&](const CProtocol::SentProbe& p) {
            return p.from <= received.time && received.time <= p.until && p.frame == received.bytes;
        });
    }
    static unsigned char destination(const Bytes& frame) { return frame[1] & StationAddress::Mask; }
    // Control sub-codes the panel received, in order.
    std::vector<unsigned char> controls() const
    {
        std::vector<unsigned char> codes;
        for (const Bytes& frame : frames(CommandCode::Control))
            codes.push_back(frame[4]);
        return codes;
    }
    static int eepromAddress(const CCodi* code) { return hexToInt(code->getAddress()) + code->getOffset(); }
    // What the program holds of a code, as it would put it on the line.
    static Bytes bytesOf(CCodi* code)
    {
        const int size = code->updateSize();
        const unsigned char* bytes = code->valueToBytes();
        return bytes ? Bytes(bytes, bytes + size) : Bytes();
    }
    // What the panel holds at the code's place, in the memory the code names,
    // for the station given (0 is the panel itself).
    Bytes panelBytes(CCodi* code, int component = 0) const
    {
        const int size = code->updateSize();
        return code->getMemory() == 1 ? panel.readRam(eepromAddress(code), size, component)
                                      : panel.readEeprom(eepromAddress(code), size, component);
    }
    int logCount(const std::string& piece) const
    {
        int n = 0;
        const std::string& text = logPane.text();
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
            ++n;
        return n;
    }

    CPanelSim panel;
    CSimStream stream{panel, clock};
    CSimModem modem{panel};
    CSimStream modemStream{modem, clock};
};

// A fixture run against every panel, however it numbers the replies of a
// read (instantiated over EveryReplyOffsets).
template <typename Fixture>
class AgainstEveryPanel : public Fixture, public ::testing::WithParamInterface<ReplyOffsets> {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        this->answerReadsAs(this->GetParam());
    }
};
