// A simulated panel filled from model files: programming defaults, keypad
// descriptors, and an event ring in each record layout that the program's
// own decoders read back.

#include "link/CFrameAssembler.h"
#include "link/Frame.h"
#include "link/ProtocolCodes.h"
#include "model/CEvent.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/SimModel.h"
#include "tests/panelsim/SimRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::string model(const char* name)
{
    return std::string(KESTRIN_DATA) + "/models/" + name;
}

// Sends one request and gives the parameters of the first data frame that
// answers it (none: empty).
Bytes answerOf(CPanelSim& panel, const Bytes& frame)
{
    panel.input(frame.data(), static_cast<int>(frame.size()), 0);
    CFrameAssembler assembler;
    unsigned char buffer[64];
    int n = panel.output(buffer, sizeof buffer, 0);
    Bytes reply;
    for (int i = 0; i < n; ++i)
        if (reply.empty() && assembler.push(buffer[i]) && assembler.frame()[0] == FrameStart::Fresh)
            reply.assign(assembler.frame() + 4, assembler.frame() + assembler.length() - 2);
    return reply;
}

// The same for a request of that command to the station.
Bytes ask(CPanelSim& panel, unsigned char to, unsigned char command, const Bytes& parameters)
{
    return answerOf(panel, request(to, command, parameters));
}

// Asks the panel for the descriptor of a keypad address.
Bytes resolve(CPanelSim& panel, unsigned char to, int keypad)
{
    return ask(panel, to, CommandCode::ResolveAddress,
               {static_cast<unsigned char>(keypad >> 8), static_cast<unsigned char>(keypad & 0xFF)});
}

// Up to eight bytes of the station's EEPROM.
Bytes readEeprom(CPanelSim& panel, unsigned char to, int address, int count)
{
    Bytes reply = answerOf(panel, readEepromRequest(to, address, count));
    return reply.size() < 3 ? reply : Bytes(reply.begin() + 3, reply.begin() + 3 + std::min<size_t>(count, reply.size() - 3));
}

}  // namespace

TEST(SimModel, EventRingHoldsRecordsTheDecodersRead)
{
    struct Case { const char* file; int format; bool inFlash; int address; int bytes; };
    const Case cases[] = {{"KXE8-1.xml", 1, false, 0x0300, 8},
                          {"KX100-1.xml", 2, false, 0x0600, 8},
                          {"KX100-2.xml", 3, true, 0x3000, 16}};
    for (const Case& c : cases) {
        CPanelSim panel;
        std::string error;
        ASSERT_TRUE(SimModel::load(panel, model(c.file), 0, error, 4)) << error;
        EXPECT_EQ(4, panel.eventPointer()) << c.file;
        for (int i = 0; i < 4; ++i) {
            Bytes record = c.inFlash ? panel.readFlash(c.address * 16 + i * c.bytes, c.bytes)
                                     : panel.readEeprom(c.address + i * c.bytes, c.bytes);
            EXPECT_EQ(SimModel::sampleEvent(c.format, i, c.bytes), record);
            CEvent event;
            bool compact = c.format == 1 || (c.format == 2 && record[2] <= 23);
            if (compact) {
                ASSERT_TRUE(event.decodeMemoryRecord(record.data(), record.size()));
                EXPECT_EQ("130", event.getContactId().substr(1)) << c.file;
            } else if (record[0] == 0xFE) {
                ASSERT_TRUE(event.decodePhoneCall(record.data(), record.size(), c.format == 3));
                EXPECT_EQ("555123", event.getPhoneNumber());
                continue;  // the zone of a call is its number
            } else {
                ASSERT_TRUE(event.decodeContactId(record.data(), record.size(), c.format == 3));
                EXPECT_EQ("1130", event.getContactId());
                EXPECT_EQ("1234", event.getAccount());
            }
            EXPECT_EQ(i % 8 + 1, event.getZone()) << c.file << " " << i;
        }
    }
}

TEST(SimModel, CodesWithoutAddressAreFoundByTheirKeypadAddress)
{
    std::string path = testing::TempDir() + "SIMT-1.xml";
    {
        std::ofstream file(path);
        file << "<model id=\"SIMT\" versio=\"1\"><busdir>03</busdir><grup id=\"g\"><descr>G</descr>"
                "<codi id=\"a\"><descr>A</descr><tipus>decimal</tipus><eeprom>0100</eeprom>"
                "<kpaddress>0001</kpaddress><val>7</val></codi>"
                "<codi id=\"b\"><descr>B</descr><tipus>decimal</tipus><kpaddress>0010</kpaddress>"
                "<val>42</val></codi></grup></model>";
    }
    CPanelSim panel;
    std::string error;
    ASSERT_TRUE(SimModel::load(panel, path, 0, error)) << error;
    std::remove(path.c_str());

    EXPECT_EQ((Bytes{0x08 | 0x01, 0x00}), resolve(panel, 0x03, 0x0001));
    Bytes descriptor = resolve(panel, 0x03, 0x0010);
    ASSERT_EQ(2u, descriptor.size());
    EXPECT_EQ(0x08, descriptor[0] & 0x78);  // decimal in EEPROM
    int address = (descriptor[0] & 0x07) * 256 + descriptor[1];
    EXPECT_EQ(0x0101, address);  // right after the highest code
    EXPECT_EQ((Bytes{42}), panel.readEeprom(address, 1));
}

TEST(SimModel, GroupsWithABusAddressOfTheirOwnAreStationsWithTheirOwnMemory)
{
    // Codes at 0010: the component's own, one in a group at 21, one in a
    // subgroup at 22; at 0011 one in a subgroup of the group at 21 without an
    // address (the component's again); a flash group at 23; a group naming
    // the component's own address.
    std::string path = testing::TempDir() + "SIMS-1.xml";
    {
        std::ofstream file(path);
        auto code = [](const char* id, const char* keypad, const char* value, const char* eeprom = "0010") {
            return std::string("<codi id=\"") + id + "\"><descr>" + id + "</descr><tipus>decimal</tipus><eeprom>" +
                   eeprom + "</eeprom><kpaddress>" + keypad +
                   "</kpaddress><val>" + value + "</val></codi>";
        };
        file << "<model id=\"SIMS\" versio=\"1\"><busdir>03</busdir>"
             << "<grup id=\"own\"><descr>Own</descr>" << code("p", "0001", "9") << "</grup>"
             << "<grup id=\"kp\"><descr>Keypad</descr><busdir>21</busdir>" << code("k", "0002", "5")
             << "<subgrup id=\"kps\"><descr>Plain</descr>" << code("s", "0003", "6", "0011") << "</subgrup>"
             << "<subgrup id=\"kpo\"><descr>Other</descr><busdir>22</busdir>" << code("o", "0004", "7")
             << "</subgrup></grup>"
             << "<grup id=\"same\"><descr>Same</descr><busdir>03</busdir></grup>"
             << "<grup-flash id=\"f\"><descr>F</descr><busdir>23</busdir><elements>1</elements>"
                "<bytes-element>16</bytes-element><addrbase>0800</addrbase>"
                "<columna><descr>C</descr><tipus>string</tipus><val>x</val></columna></grup-flash>"
             << "</model>";
    }
    CPanelSim panel;
    std::string error;
    ASSERT_TRUE(SimModel::load(panel, path, 0, error)) << error;
    std::remove(path.c_str());

    struct Station { unsigned char address; int keypad; int eeprom; unsigned char value; };
    const Station stations[] = {
        {0x03, 0x0001, 0x0010, 9}, {0x03, 0x0003, 0x0011, 6}, {0x21, 0x0002, 0x0010, 5}, {0x22, 0x0004, 0x0010, 7}};
    for (const Station& s : stations) {
        EXPECT_EQ((Bytes{s.value}), readEeprom(panel, s.address, s.eeprom, 1)) << s.keypad;
        EXPECT_EQ((Bytes{0x08, static_cast<unsigned char>(s.eeprom)}), resolve(panel, s.address, s.keypad)) << s.keypad;
    }
    EXPECT_EQ(0, panel.componentAt(0x03)) << "a group at the component's own address is the component";
    EXPECT_EQ(-1, panel.componentAt(0x24));
    // The flash group's station answers its flash reads, with the table's
    // defaults.
    Bytes block = ask(panel, 0x23, CommandCode::ReadFlash, {0x00, 0x08, 1, 0});
    Bytes defaults = {0x00, 0x08, 'x'};
    defaults.resize(2 + 16, ' ');
    EXPECT_EQ(defaults, block);
    // Each station goes back to its own factory programming.
    const int keypad = panel.componentAt(0x21);
    ASSERT_GT(keypad, 0);
    panel.writeEeprom(0x0010, {1}, keypad);
    ask(panel, 0x21, CommandCode::Control, {ControlCode::RecoverFactoryDefaults});
    EXPECT_EQ((Bytes{5}), panel.readEeprom(0x0010, 1, keypad));
    EXPECT_EQ((Bytes{9}), panel.readEeprom(0x0010, 1, 0));
}
