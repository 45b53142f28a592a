// The request builders, byte for byte. Expected frames are written without
// their CRC; the CRC itself is checked against the XMODEM check value.

#include "link/CLink.h"
#include "link/CProtocol.h"
#include "link/Frame.h"
#include "platform/VirtualClock.h"
#include "tests/link/SealedFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class FrameBuilder : public ::testing::Test {
protected:
    // A protocol on a link of the given type with the own address it brings;
    // builders never touch the link, only its type.
    void onLink(int type)
    {
        // The link gets its type before start() runs, since the tests expect start() to leave the
        // protocol with the own address of that type. A test may call onLink() again with another
        // type on the same objects, as the pause test does in its loop.
        link.setClock(&clock);
        link.setType(type);
        protocol.setLink(&link);
        protocol.setClock(&clock);
        protocol.start();
    }

    // Copies the frame out of the protocol's buffer, so length and bytes are compared together and
    // a later build can't change a result already taken.
    Bytes transmit() const
    {
        return Bytes(protocol.getTransmitFrame(), protocol.getTransmitFrame() + protocol.getTransmitLength());
    }

    // The protocol is given pointers to the link and the clock, and the link one to the clock, so
    // the clock is declared first. Members are destroyed in reverse order, which keeps each
    // pointer's target alive longer than its user.
    VirtualClock clock;
    CLink link;
    CProtocol protocol;
};

struct BuilderCase {
    const char* name;
    // Passes on the builder's own result, so a refusal shows as false apart from the comparison of
    // bytes.
    std::function<bool(CProtocol&)> build;
    Bytes expected;  // without CRC
};

}  // namespace

// The cases run in turn on one protocol, with frames of different lengths after one another. A
// byte or a length left over from the frame before would show as a mismatch.
TEST_F(FrameBuilder, BuildsEveryRequestByteForByte)
{
    // More bytes than one write carries, and none of them zero, so data can be told from padding.
    // The count sits in the top three bits of the fifth byte: 3 bytes give 3 << 5 = 0x60, while 8
    // << 5 = 0x100 leaves 0x00. In an eeprom write the low bits of that byte hold the high part of
    // the address: 0130 plus offset 8 is 0138, so 2 bytes give 0x40 | 0x01 = 0x41, followed by
    // 0x38.
    static const unsigned char data12[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    static const unsigned char flash3[3] = {0xAA, 0xBB, 0xCC};
    // Static, because the set clock case uses it from a lambda that captures nothing. The six
    // bytes go out in this order and two zeros fill up the eight data places.
    static const unsigned char clock6[6] = {14, 3, 27, 12, 12, 26};
    // buildRead() pads the text in the caller's string, so each case sets it again before its
    // call. A block read with 00F0, 3, 10 and 2 starts at 0x00F0 + 3 * 10 = 0x010E and asks for 10
    // * 2 = 20 = 0x14 bytes. In flash, 3 * 10 = 30 bytes is one whole block past 0200, so 0x01,
    // 0x02 go out, low byte first. There 41 * 100 = 4100 bytes would need 257 blocks, which is
    // held to 0xFF.
    std::string addr;
    // The second byte is the destination, the third the own address, 0x13, with bit 7 added in
    // some requests, writes among them: 0x93. The end of session goes to 0x40 although its text
    // says 12. Numbers too big for their byte are not treated alike: a count or page of 300 is
    // held to 0xFF, but an offset of 300 becomes 0.
    const std::vector<BuilderCase> cases = {
        // The worked example: a one-byte RAM read over a GSM data call.
        {"read", [&](CProtocol& p) { addr = "0010"; return p.buildRead("12", addr, true, 1); },
         {0x16, 0x12, 0x13, 0x51, 0xC0, 0x10, 0xFF, 0x01, 0x00}},
        {"read eeprom with offset",
         [&](CProtocol& p) { addr = "0345"; return p.buildReadOffset("12", addr, false, 4, 2); },
         {0x16, 0x12, 0x13, 0x51, 0x43, 0x45, 0xFF, 0x04, 0x02}},
        {"read count held to 255", [&](CProtocol& p) { addr = "0010"; return p.buildRead("12", addr, true, 300); },
         {0x16, 0x12, 0x13, 0x51, 0xC0, 0x10, 0xFF, 0xFF, 0x00}},
        {"wireless reads half the devices", [](CProtocol& p) { return p.buildReadWirelessState("12", 16); },
         {0x16, 0x12, 0x13, 0x51, 0xC0, 0x16, 0xFF, 0x08, 0x00}},
        {"relays", [](CProtocol& p) { return p.buildReadRelayStates("12", 2); },
         {0x16, 0x12, 0x13, 0x51, 0xC0, 0x32, 0xFF, 0x02, 0x00}},
        {"outputs", [](CProtocol& p) { return p.buildReadOutputStates("12", 12); },
         {0x16, 0x12, 0x13, 0x51, 0xC0, 0x06, 0xFF, 0x0C, 0x00}},
        {"analog", [](CProtocol& p) { return p.buildReadAnalogMeasures("12", 5); },
         {0x16, 0x12, 0x13, 0x51, 0xC0, 0x10, 0xFF, 0x05, 0x00}},
        {"event pointer", [](CProtocol& p) { return p.buildReadEventPointer("12"); },
         {0x16, 0x12, 0x13, 0x51, 0xC0, 0x02, 0xFF, 0x03, 0x13}},
        {"clock", [](CProtocol& p) { return p.buildReadDateTime("12"); },
         {0x16, 0x12, 0x13, 0x51, 0xC0, 0x03, 0xFF, 0x06, 0x00}},
        // Block reads: byte-addressed with carry into the high byte, or in
        // 16-byte flash blocks rounded up.
        {"block read in memory",
         [&](CProtocol& p) { addr = "00F0"; return p.buildBlockRead("12", addr, true, 3, 10, 2); },
         {0x16, 0x12, 0x13, 0x51, 0x41, 0x0E, 0xFF, 0x14, 0x00}},
        {"block read in flash",
         [&](CProtocol& p) { addr = "0200"; return p.buildBlockRead("12", addr, false, 3, 10, 5); },
         {0x16, 0x12, 0x93, 0x44, 0x01, 0x02, 0x04, 0x00}},
        {"block read in flash held to 255 blocks",
         [&](CProtocol& p) { addr = "0200"; return p.buildBlockRead("12", addr, false, 0, 41, 100); },
         {0x16, 0x12, 0x93, 0x44, 0x00, 0x02, 0xFF, 0x00}},
        {"read flash", [&](CProtocol& p) { addr = "1234"; return p.buildReadFlash("12", addr, 3); },
         {0x16, 0x12, 0x93, 0x44, 0x34, 0x12, 0x03, 0x00}},
        // Writes: the count field is three bits, 8 going out as 0.
        {"ram write of 8", [&](CProtocol& p) { addr = "0020"; return p.buildWrite("12", addr, true, data12, 8, 0); },
         {0x16, 0x12, 0x93, 0xB1, 0x00, 0x20, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"ram write of 3 with offset",
         [&](CProtocol& p) { addr = "0020"; return p.buildWrite("12", addr, true, data12, 3, 5); },
         {0x16, 0x12, 0x93, 0xB1, 0x60, 0x20, 0x05, 1, 2, 3, 0, 0, 0, 0, 0}},
        {"write of 12 sends the first 8",
         [&](CProtocol& p) { addr = "0020"; return p.buildWrite("12", addr, true, data12, 12, 0); },
         {0x16, 0x12, 0x93, 0xB1, 0x00, 0x20, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"eeprom write adds the offset to the address",
         [&](CProtocol& p) { addr = "0130"; return p.buildWrite("12", addr, false, data12, 2, 8); },
         {0x16, 0x12, 0x93, 0xB0, 0x41, 0x38, 0x00, 1, 2, 0, 0, 0, 0, 0, 0}},
        // Across a page boundary the address carries into the high byte, so
        // the block goes on into the next page instead of over its start.
        {"eeprom write carries across a page",
         [&](CProtocol& p) { addr = "00F8"; return p.buildWrite("12", addr, false, data12, 8, 16); },
         {0x16, 0x12, 0x93, 0xB0, 0x01, 0x08, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"offset out of range counts as 0",
         [&](CProtocol& p) { addr = "0020"; return p.buildWrite("12", addr, true, data12, 1, 300); },
         {0x16, 0x12, 0x93, 0xB1, 0x20, 0x20, 0x00, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"set clock", [](CProtocol& p) { return p.buildSetDateTime("12", clock6); },
         {0x16, 0x12, 0x93, 0xB1, 0xC0, 0x03, 0x00, 14, 3, 27, 12, 12, 26, 0, 0}},
        {"flash write pads to 16",
         [&](CProtocol& p) { addr = "0102"; return p.buildFlashWrite("12", addr, flash3, 3); },
         {0x16, 0x12, 0x93, 0xF0, 0x02, 0x01, 0xAA, 0xBB, 0xCC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"erase flash address",
         [&](CProtocol& p) { addr = "0102"; return p.buildEraseFlashAddress("12", addr); },
         {0x16, 0x12, 0x93, 0x25, 0x02, 0x01}},
        {"erase flash page held to 255", [](CProtocol& p) { return p.buildEraseFlashPage("12", 300); },
         {0x16, 0x12, 0x93, 0x26, 0xFF, 0x00}},
        {"login", [](CProtocol& p) { return p.buildLogin("12", "1234", false); },
         {0x16, 0x12, 0x13, 0x41, 0x00, 0x12, 0x34, 0x00}},
        {"login asking for a callback", [](CProtocol& p) { return p.buildLogin("12", "9A0F", true); },
         {0x16, 0x12, 0x13, 0x41, 0x01, 0x9A, 0x0F, 0x00}},
        {"resolve a user code",
         [&](CProtocol& p) { addr = "0123"; return p.buildResolveAddress("12", addr, true); },
         {0x16, 0x12, 0x93, 0x23, 0x11, 0x23}},
        {"apply to a component", [](CProtocol& p) { return p.buildApply("02", false); },
         {0x16, 0x02, 0x93, 0x10, 0x09}},
        {"apply to the whole bus", [](CProtocol& p) { return p.buildApply("02", true); },
         {0x16, 0x40, 0x13, 0x10, 0x09}},
        {"factory reset", [](CProtocol& p) { return p.buildControl("12", 0x05, false); },
         {0x16, 0x12, 0x93, 0x10, 0x05}},
        {"end of session", [](CProtocol& p) { return p.buildEndSession("12"); },
         {0x16, 0x40, 0x13, 0x10, 0x08}},
        {"phone test", [](CProtocol& p) { return p.buildPhoneTest("12"); },
         {0x16, 0x12, 0x93, 0x40, 0xD2, 0xFF, 0x00, 0x00}},
        {"bypass zones 9-16", [](CProtocol& p) { return p.buildZoneBypass("12", 0x81, false); },
         {0x16, 0x12, 0x93, 0x5B, 0x00, 0x7F, 0x81, 0x00, 0x00}},
        {"arm", [](CProtocol& p) { return p.buildArm("12", 0x05); },
         {0x16, 0x12, 0x93, 0x5B, 0x02, 0x05, 0x00, 0x00, 0x00}},
        {"disarm", [](CProtocol& p) { return p.buildDisarm("12", 0x05); },
         {0x16, 0x12, 0x93, 0x5B, 0x03, 0x05, 0x00, 0x00, 0x00}},
        {"output on", [](CProtocol& p) { return p.buildOutputEnable("12", 3); },
         {0x16, 0x12, 0x93, 0x5B, 0x04, 0x03, 0x00, 0x00, 0x00}},
        {"output off", [](CProtocol& p) { return p.buildOutputDisable("12", 3); },
         {0x16, 0x12, 0x93, 0x5B, 0x05, 0x03, 0x00, 0x00, 0x00}},
        {"relay on", [](CProtocol& p) { return p.buildRelayEnable("12", 1); },
         {0x16, 0x12, 0x93, 0x5B, 0x0C, 0x01, 0x00, 0x00, 0x00}},
        {"relay off", [](CProtocol& p) { return p.buildRelayDisable("12", 1); },
         {0x16, 0x12, 0x93, 0x5B, 0x0D, 0x01, 0x00, 0x00, 0x00}},
        {"state request", [](CProtocol& p) { return p.buildStateRequest("12"); },
         {0x16, 0x12, 0x13, 0x5B, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        // The last station: its byte carries the sequence bit beside it.
        {"destination 3F", [](CProtocol& p) { return p.buildPhoneTest("3F"); },
         {0x16, 0x3F, 0x93, 0x40, 0xD2, 0xFF, 0x00, 0x00}},
    };

    onLink(ConnectionType::TCPIP);
    // An assertion, because the third byte of each expected frame rests on 0x13. With another own
    // address the whole table would fail and hide the cause.
    ASSERT_EQ(0x13, protocol.getOwnAddress());
    for (const BuilderCase& c : cases) {
        EXPECT_TRUE(c.build(protocol)) << c.name;
        // sealedFrame() completes the expected bytes with their CRC, so the CRC the builder wrote
        // is compared too. The name tells which row failed, as the loop goes on after a mismatch.
        EXPECT_EQ(sealedFrame(c.expected), transmit()) << c.name;
    }
}

TEST_F(FrameBuilder, LocalBusMarksArmDisarmAndBypass)
{
    onLink(ConnectionType::Local);
    ASSERT_EQ(0x31, protocol.getOwnAddress());
    struct Case { std::function<bool(CProtocol&)> build; Bytes expected; };
    // Arm starts its parameters with 0x02 over TCP/IP and with 0x82 = 0x02 | 0x80 here, and disarm
    // and bypass gain the same bit. Their own address goes out as 0x31, without the bit 7 that the
    // output request still carries as 0xB1. The bypass row passes true, which gives 0x3F where
    // false gave 0x7F in the table above.
    const Case cases[] = {
        {[](CProtocol& p) { return p.buildArm("01", 0x01); }, {0x16, 0x01, 0x31, 0x5B, 0x82, 0x01, 0, 0, 0}},
        {[](CProtocol& p) { return p.buildDisarm("01", 0x01); }, {0x16, 0x01, 0x31, 0x5B, 0x83, 0x01, 0, 0, 0}},
        {[](CProtocol& p) { return p.buildZoneBypass("01", 0x04, true); },
         {0x16, 0x01, 0x31, 0x5B, 0x80, 0x3F, 0x04, 0, 0}},
        // Outputs and relays are the same on every link.
        {[](CProtocol& p) { return p.buildOutputEnable("01", 2); }, {0x16, 0x01, 0xB1, 0x5B, 0x04, 0x02, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.build(protocol));
        EXPECT_EQ(sealedFrame(c.expected), transmit());
    }
}

TEST_F(FrameBuilder, OwnAddressFollowsTheConnectionType)
{
    struct Case { int type; unsigned char own; };
    // The Modem row expects 0x10, which is also the address before start(), so that row alone
    // can't show that start() set anything. The other rows can.
    const Case cases[] = {{ConnectionType::Local, 0x31}, {ConnectionType::Modem, 0x10}, {ConnectionType::CSD, 0x13},
                          {ConnectionType::TCPIP, 0x13}, {ConnectionType::GPRS, 0x13},
                          {ConnectionType::CRALINK, 0x31}};
    for (const Case& c : cases) {
        // A new protocol for each row, so the address from the row before can't pass for the one
        // under test. The link is shared and only changes its type.
        CProtocol fresh;
        EXPECT_EQ(0x10, fresh.getOwnAddress());
        link.setType(c.type);
        fresh.setLink(&link);
        fresh.start();
        EXPECT_EQ(c.own, fresh.getOwnAddress()) << c.type;
        // An address given to start() wins over the one of the link type, and start() may be
        // called again with no stop() in between.
        fresh.start(0x22);
        EXPECT_EQ(0x22, fresh.getOwnAddress());
        fresh.stop();
    }
}

TEST_F(FrameBuilder, RefusedBuildsLeaveNothingToSend)
{
    onLink(ConnectionType::TCPIP);
    std::string addr = "0010";
    // A real byte to point at, so that the write can only be refused for its count of 0.
    unsigned char one = 1;
    struct Case { const char* name; std::function<bool()> build; };
    // Each row comes down to a request with nothing in it or to a code of the wrong length. One
    // wireless device is 1 / 2 = 0 bytes, as the read asks for half the number of devices, and 4 *
    // 0 is an empty block. An installer code must have exactly four characters.
    const Case cases[] = {
        {"read of 0 bytes", [&] { return protocol.buildRead("12", addr, true, 0); }},
        {"wireless of one device", [&] { return protocol.buildReadWirelessState("12", 1); }},
        {"byte block read of nothing", [&] { return protocol.buildBlockRead("12", addr, true, 0, 4, 0); }},
        {"write of 0 bytes", [&] { return protocol.buildWrite("12", addr, true, &one, 0, 0); }},
        {"login of 5 characters", [&] { return protocol.buildLogin("12", "12345", false); }},
        {"login of 3 characters", [&] { return protocol.buildLogin("12", "123", false); }},
    };
    for (const Case& c : cases) {
        // Without a new frame here, the length could still be 0 from the refusal before, and the
        // check below would prove nothing about this builder.
        protocol.ping("12");  // not connected: leaves a frame in the buffer
        EXPECT_FALSE(c.build()) << c.name;
        EXPECT_EQ(0, protocol.getTransmitLength()) << c.name;
    }
    // This is the error of the last row, so the login of 3 characters has to stay last in the
    // table.
    EXPECT_EQ("Bad installer code 123", protocol.getLastError());
    // With the buffer empty, send() fails by itself and replaces the builder's error with its own.
    EXPECT_FALSE(protocol.send());
    EXPECT_EQ("Nothing to send", protocol.getLastError());
}

// A request for one station never goes out under a byte that names none:
// with bit 6 set every device on the bus would carry it out, with bit 7 set
// the station below would take it for a frame with the sequence bit. Every
// builder of such a request refuses, whatever the destination text.
TEST_F(FrameBuilder, RequestsForOneStationRefuseADestinationThatNamesNone)
{
    onLink(ConnectionType::TCPIP);
    // Static, so that the set clock lambda can use it without capturing it.
    static const unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string addr;
    using Build = std::function<bool(CProtocol&, const std::string&)>;
    // Each entry has arguments that are good in themselves, which leaves the destination as the
    // only cause for a refusal. A new builder for a single station belongs in this list. The end
    // of session is not here, because it goes to 0x40 whatever its text says, and apply is here
    // with its broadcast flag off.
    const std::vector<std::pair<const char*, Build>> builders = {
        {"read", [&](CProtocol& p, const std::string& d) { addr = "0100"; return p.buildRead(d, addr, false, 2); }},
        {"read with offset",
         [&](CProtocol& p, const std::string& d) { addr = "0100"; return p.buildReadOffset(d, addr, true, 2, 3); }},
        {"wireless", [](CProtocol& p, const std::string& d) { return p.buildReadWirelessState(d, 16); }},
        {"relays", [](CProtocol& p, const std::string& d) { return p.buildReadRelayStates(d, 2); }},
        {"outputs", [](CProtocol& p, const std::string& d) { return p.buildReadOutputStates(d, 4); }},
        {"analog", [](CProtocol& p, const std::string& d) { return p.buildReadAnalogMeasures(d, 4); }},
        {"event pointer", [](CProtocol& p, const std::string& d) { return p.buildReadEventPointer(d); }},
        {"clock", [](CProtocol& p, const std::string& d) { return p.buildReadDateTime(d); }},
        {"byte block read",
         [&](CProtocol& p, const std::string& d) { addr = "0300"; return p.buildBlockRead(d, addr, true, 1, 8, 2); }},
        {"flash block read",
         [&](CProtocol& p, const std::string& d) { addr = "0800"; return p.buildBlockRead(d, addr, false, 1, 8, 2); }},
        {"flash read", [&](CProtocol& p, const std::string& d) { addr = "0800"; return p.buildReadFlash(d, addr, 2); }},
        {"write", [&](CProtocol& p, const std::string& d) { addr = "0100"; return p.buildWrite(d, addr, false, data, 8, 0); }},
        {"set clock", [](CProtocol& p, const std::string& d) { return p.buildSetDateTime(d, data); }},
        {"flash write", [&](CProtocol& p, const std::string& d) { addr = "0800"; return p.buildFlashWrite(d, addr, data, 8); }},
        {"flash erase", [&](CProtocol& p, const std::string& d) { addr = "0800"; return p.buildEraseFlashAddress(d, addr); }},
        {"flash page erase", [](CProtocol& p, const std::string& d) { return p.buildEraseFlashPage(d, 2); }},
        {"login", [](CProtocol& p, const std::string& d) { return p.buildLogin(d, "1234", false); }},
        {"keypad address", [&](CProtocol& p, const std::string& d) { addr = "0004"; return p.buildResolveAddress(d, addr, false); }},
        {"apply", [](CProtocol& p, const std::string& d) { return p.buildApply(d, false); }},
        {"factory reset", [](CProtocol& p, const std::string& d) { return p.buildControl(d, 0x05, false); }},
        {"phone test", [](CProtocol& p, const std::string& d) { return p.buildPhoneTest(d); }},
        {"bypass", [](CProtocol& p, const std::string& d) { return p.buildZoneBypass(d, 0x01, true); }},
        {"arm", [](CProtocol& p, const std::string& d) { return p.buildArm(d, 0x01); }},
        {"disarm", [](CProtocol& p, const std::string& d) { return p.buildDisarm(d, 0x01); }},
        {"output on", [](CProtocol& p, const std::string& d) { return p.buildOutputEnable(d, 1); }},
        {"output off", [](CProtocol& p, const std::string& d) { return p.buildOutputDisable(d, 1); }},
        {"relay on", [](CProtocol& p, const std::string& d) { return p.buildRelayEnable(d, 1); }},
        {"relay off", [](CProtocol& p, const std::string& d) { return p.buildRelayDisable(d, 1); }},
        {"state request", [](CProtocol& p, const std::string& d) { return p.buildStateRequest(d); }},
    };
    const struct {
        const char* destination;
        // The address as the error text shows it: the byte read from the text and not the text
        // itself, so 0140 is reported as 40.
        const char* named;
    } refused[] = {{"40", "40"}, {"41", "41"}, {"7F", "7F"}, {"80", "80"}, {"81", "81"}, {"FF", "FF"}, {"0140", "40"}};
    for (const auto& [name, build] : builders) {
        for (const auto& r : refused) {
            SCOPED_TRACE(std::string(name) + " to " + r.destination);
            // 3F is the highest destination accepted. Building for it first proves the arguments
            // good and puts a frame in the buffer, so the length of 0 below can only come from the
            // refusal that follows.
            ASSERT_TRUE(build(protocol, "3F"));
            EXPECT_FALSE(build(protocol, r.destination));
            EXPECT_EQ(0, protocol.getTransmitLength());
            EXPECT_EQ(std::string("Not valid bus address: ") + r.named + " names no station", protocol.getLastError());
        }
    }
    // The keep-alive is built and sent at once: refused before any sending.
    EXPECT_FALSE(protocol.ping("40"));
    EXPECT_EQ("Not valid bus address: 40 names no station", protocol.getLastError());
    // Only the broadcast flag sends to every device.
    ASSERT_TRUE(protocol.buildApply("40", true));
    // Byte 1 is the destination. The text is the same 40 that was refused above, so it is the flag
    // and not the text that opens the way to the whole bus.
    EXPECT_EQ(0x40, protocol.getTransmitFrame()[1]);
}

TEST_F(FrameBuilder, AddressTextsArePaddedInTheCallersString)
{
    onLink(ConnectionType::TCPIP);
    // Two digits are filled up with zeros on the left: 10 becomes 0010, high byte 0x00 and low
    // byte 0x10. The caller sees the padded text afterwards.
    std::string shortText = "10";
    protocol.buildRead("12", shortText, true, 1);
    EXPECT_EQ("0010", shortText);
    // A read puts the high byte first, joined with the bits 0xC0, and the low byte after it.
    EXPECT_EQ(0x00 | 0xC0, protocol.getTransmitFrame()[4]);
    EXPECT_EQ(0x10, protocol.getTransmitFrame()[5]);

    // Of a text longer than four digits the first four count: ABCDE is taken as ABCD. A flash read
    // sends the low byte first, so 0xCD comes before 0xAB. The caller's string keeps its fifth
    // digit.
    std::string longText = "ABCDE";
    protocol.buildReadFlash("12", longText, 1);
    EXPECT_EQ(0xCD, protocol.getTransmitFrame()[4]);
    EXPECT_EQ(0xAB, protocol.getTransmitFrame()[5]);
    EXPECT_EQ("ABCDE", longText);
}

TEST(CProtocolAddress, DestinationTextIsItsLastTwoHexDigits)
{
    struct Case { const char* text; unsigned char address; };
    // A single digit is a value of its own, an empty text gives 0 and a character that is no hex
    // digit counts as 0. 1240 gives 0x40 without complaint: the conversion doesn't judge the
    // range, the builders do that.
    const Case cases[] = {{"15", 0x15}, {"0012", 0x12}, {"5", 0x05}, {"A", 0x0A}, {"", 0x00},
                          {"G1", 0x01}, {"1240", 0x40}};
    for (const Case& c : cases)
        EXPECT_EQ(c.address, CProtocol::addressFromText(c.text)) << c.text;
}

TEST_F(FrameBuilder, ClearingTheSourceFlagKeepsTheFrameSealed)
{
    onLink(ConnectionType::CSD);
    std::string addr = "0100";
    unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A write, because it goes out with bit 7 set in the third byte, which a plain read on this
    // link does not have.
    protocol.buildWrite("12", addr, false, data, 8, 0);
    // Makes sure that the flag is set to begin with, or clearing it would prove nothing.
    ASSERT_EQ(0x93, protocol.getTransmitFrame()[2]);
    protocol.clearSourceFlag();
    EXPECT_EQ(0x13, protocol.getTransmitFrame()[2]);
    // The changed byte lies under the CRC, so going from 0x93 to 0x13 spoils the old one. The
    // match shows that clearSourceFlag() seals the frame again.
    EXPECT_TRUE(Frame::crcMatches(protocol.getTransmitFrame(), protocol.getTransmitLength()));
}

TEST_F(FrameBuilder, ReadsPauseByLinkBeforeBuilding)
{
    struct Case { int type; int pause; };
    const Case cases[] = {{ConnectionType::Local, 25}, {ConnectionType::CSD, 500}, {ConnectionType::TCPIP, 350},
                          {ConnectionType::Modem, 350}};
    for (const Case& c : cases) {
        onLink(c.type);
        // The pause is spent on the virtual clock, so the test takes no real time and can ask for
        // the exact number of milliseconds. Taking the time anew in each round keeps the pauses of
        // earlier rows out of it.
        int64_t before = clock.now();
        protocol.buildReadDateTime("01");
        EXPECT_EQ(c.pause, clock.now() - before) << c.type;
    }
}
