/*
 * Feeds raw panel replies and hand-built measures into a CEstat and reads them back through its
 * zone, wireless, clock, analog and coverage queries and through the map icons that mirror them.
 * The record owns the measures and icons it is given, so the tests keep plain pointers to watch
 * them change. Order matters: outputs and relays are computed before icons are checked, and a zone
 * icon shows no state until the status counts as received. The last tests separate three ways of
 * dropping state: forgetReported keeps values, reset keeps the coverage code, and clear gives back
 * a new record.
 */
#include "model/CEstat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The caller receives ownership and passes it on to the record. The index is the measure's own
// number, which may differ from the position it later gets in a list.
std::unique_ptr<CMesura> makeMeasure(int type, int index, std::uint8_t raw = 0)
{
    auto m = std::make_unique<CMesura>();
    m->setType(type);
    m->setIndex(index);
    m->setRaw(raw);
    return m;
}

// A link of -1 means the icon does not follow that kind of point. The returned pointer is
// borrowed: the record's map owns the element, so the pointer must not be used after a reset or
// clear has emptied the map.
CMapElement* place(CEstat& state, int zone, int output, int relay)
{
    auto e = std::make_unique<CMapElement>();
    e->setZone(zone);
    e->setOutput(output);
    e->setRelay(relay);
    // Taken before the move, which leaves e null. Moving a unique_ptr does not relocate the
    // element, so p stays valid.
    CMapElement* p = e.get();
    state.getGrafic().addElement(std::move(e));
    return p;
}

}  // namespace

TEST(CEstat, NewRecordReportsNothing)
{
    CEstat state(16);
    EXPECT_EQ(state.getZoneCount(), 16);
    // Runs one step past both ends, so -1 and 16 must answer false instead of reading outside the
    // bitmaps.
    for (int z = -1; z <= 16; ++z) {
        EXPECT_FALSE(state.isZoneDetected(z) || state.isZoneAlarm(z) || state.isZoneBypassed(z)
                     || state.isZoneFailure(z)) << z;
    }
    EXPECT_EQ(state.getAnalogCount(), 0);
    EXPECT_EQ(state.getAnalog(0), nullptr);
    EXPECT_EQ(state.getWirelessCount(), 0);
    EXPECT_FALSE(state.hasCoverage());
    EXPECT_TRUE(state.hasGeneral() && state.hasOutputs() && state.hasAnalog() && state.hasWireless()
                && state.hasPhoneTest() && state.hasGraphicState());
    EXPECT_EQ(state.getTimeText(), "00:00:00");
    EXPECT_EQ(state.getDateText(), "00/00/00");
}

TEST(CEstat, StatusBlockBytesGoToTheirBitmaps)
{
    using Query = bool (CEstat::*)(int) const;
    // Detection and alarm bytes alternate (0 and 2, 1 and 3), while bypass (4, 5) and failure (8,
    // 9) bytes sit side by side. The second byte of a pair holds zones 8 to 15: byte 3, bit 7 is
    // alarm of zone 8 + 7 = 15.
    struct Case { std::size_t byte; int bit; Query query; int zone; } cases[] = {
        {0, 0, &CEstat::isZoneDetected, 0},
        {1, 3, &CEstat::isZoneAlarm, 3},
        {2, 0, &CEstat::isZoneDetected, 8},
        {3, 7, &CEstat::isZoneAlarm, 15},
        {4, 1, &CEstat::isZoneBypassed, 1},
        {5, 2, &CEstat::isZoneBypassed, 10},
        {8, 6, &CEstat::isZoneFailure, 6},
        {9, 4, &CEstat::isZoneFailure, 12},
    };
    const Query all[] = {&CEstat::isZoneDetected, &CEstat::isZoneAlarm, &CEstat::isZoneBypassed,
                         &CEstat::isZoneFailure};
    for (const auto& c : cases) {
        // A fresh record for each case keeps bits of earlier cases from hiding a wrong mapping.
        CEstat state(16);
        Bytes block(10, 0);
        block[c.byte] = static_cast<std::uint8_t>(1u << c.bit);
        ASSERT_TRUE(state.setStatusBytes(block.data(), block.size()));
        // Exactly one bit of one bitmap is on.
        for (Query q : all) {
            for (int z = 0; z < 16; ++z)
                EXPECT_EQ((state.*q)(z), q == c.query && z == c.zone) << "byte " << c.byte << " zone " << z;
        }
        // Bytes 6 and 7 carry the areas and the panel status, and no case sets them, so a zone bit
        // leaking there would show up here.
        EXPECT_EQ(state.getAreaState(), 0);
        EXPECT_EQ(state.getPanelStatus(), 0);
    }
}

TEST(CEstat, StatusBlockSetsAreasWarningsAndMapIcons)
{
    CEstat state(16);
    CMapElement* sensor = place(state, 15, -1, -1);
    // Byte 0 sets zone 0, and 0x80 in byte 2 sets zone 8 + 7 = 15. Bytes 6 and 7 are kept as whole
    // values: 0x05 has bits 0 and 2 on.
    const Bytes block{0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x05, 0x84, 0x00, 0x00};
    ASSERT_TRUE(state.setStatusBytes(block.data(), block.size()));
    EXPECT_TRUE(state.isZoneDetected(0));
    EXPECT_TRUE(state.isZoneDetected(15));
    EXPECT_EQ(state.getAreaState(), 0x05);  // areas 1 and 3
    EXPECT_EQ(state.getPanelStatus(), 0x84);
    // No refresh is requested here: accepting the block updates the icons by itself.
    EXPECT_TRUE(sensor->isDetecting());
    EXPECT_FALSE(sensor->isAlarm());

    // A short reply changes nothing.
    const Bytes shortBlock{0x00, 0x00, 0x00};
    // The short block is refused as a whole. Its third byte is 0x00, so applying just the bytes
    // that arrived would have cleared zone 15.
    EXPECT_FALSE(state.setStatusBytes(shortBlock.data(), shortBlock.size()));
    EXPECT_TRUE(state.isZoneDetected(15));
}

TEST(CEstat, ZoneSettersStayWithinTheZoneCount)
{
    CEstat state(16);
    // With six zones the valid numbers are 0 to 5, although the bitmaps have room for 16.
    state.setZoneCount(6);
    EXPECT_FALSE(state.setZoneBypassed(6));
    EXPECT_FALSE(state.setZoneBypassed(-1));
    EXPECT_TRUE(state.setZoneBypassed(5));
    EXPECT_TRUE(state.isZoneBypassed(5));

    // A model with more zones than the bitmaps hold: the extra zones have no bits.
    state.setZoneCount(40);
    EXPECT_FALSE(state.setZoneAlarm(16));
    EXPECT_FALSE(state.isZoneAlarm(16));
    EXPECT_TRUE(state.setZoneAlarm(15));
    EXPECT_TRUE(state.isZoneAlarm(15));
    // Zones 7 and 15 use the same bit of different bytes, so this catches a setter that picks the
    // wrong byte.
    EXPECT_FALSE(state.isZoneAlarm(7));
}

TEST(CEstat, MapIconsFollowZonesOutputsAndRelays)
{
    CEstat state(16);
    // Index and position are crossed on purpose. Looking up output 0 by index would find the
    // second measure, whose raw value is 0, and the icon would be off instead of on.
    state.addOutput(makeMeasure(MeasureOutput, 5, 1));   // position 0
    state.addOutput(makeMeasure(MeasureOutput, 0, 0));   // position 1
    // Any mix-up with a strict comparison to 1 would show here, since a relay with raw value 3
    // must still light its icon.
    state.addRelay(makeMeasure(MeasureRelay, 0, 3));
    state.computeOutputs();
    state.computeRelays();

    CMapElement* zone3 = place(state, 3, -1, -1);
    CMapElement* zone20 = place(state, 20, -1, -1);
    CMapElement* output0 = place(state, -1, 0, -1);
    CMapElement* output1 = place(state, -1, 1, -1);
    CMapElement* output9 = place(state, -1, 9, -1);
    CMapElement* relay0 = place(state, -1, -1, 0);
    CMapElement* zoneAndOutput = place(state, 4, 0, -1);
    // These two icons start in a state that the record does not back. The refresh must leave the
    // output icon alone but clear the zone icon, because a zone out of range reads as not in
    // alarm.
    output9->setActive(true);
    zone20->setAlarm(true);

    // As after the panel's state reply.
    ASSERT_TRUE(state.setStatusReceived(true));
    // The setter also refreshes the icons, and the checks below rely on that.
    ASSERT_TRUE(state.setZoneAlarm(3));
    EXPECT_TRUE(zone3->isAlarm());
    EXPECT_FALSE(zone3->isDetecting());
    EXPECT_FALSE(zone20->isAlarm());
    // Outputs are taken by their position in the list, not their index.
    EXPECT_TRUE(output0->isActive());
    EXPECT_FALSE(output1->isActive());
    EXPECT_TRUE(output9->isActive());  // no such output: left as it was
    EXPECT_TRUE(relay0->isActive());
    // An icon on a zone follows the zone only.
    EXPECT_FALSE(zoneAndOutput->isActive());

    // Computing new output values does not move the icons by itself.
    state.getOutput(0)->setRaw(0);
    state.computeOutputs();
    EXPECT_TRUE(output0->isActive());
    state.refreshMapElements();
    EXPECT_FALSE(output0->isActive());
}

TEST(CEstat, SupplyMeasureCountsAsTheLastAnalog)
{
    CEstat state(16);
    // An empty list with no supply measure gives null for position 0.
    CMesura* line = state.getAnalog(0);
    EXPECT_EQ(line, nullptr);
    // The return value is the position in the list, not the index of the measure, which is 2 here.
    EXPECT_EQ(state.addAnalog(makeMeasure(MeasureZoneA, 2)), 0);
    EXPECT_EQ(state.addAnalog(makeMeasure(MeasureMonitor, 0)), 1);
    EXPECT_EQ(state.getAnalogCount(), 2);
    EXPECT_EQ(state.getAnalog(2), nullptr);

    auto supply = makeMeasure(MeasureSupply, 1);
    CMesura* supplyPtr = supply.get();
    // The supply is kept apart from the listed lines and appears right after them: with two lines
    // it takes position 2, which was null until now.
    state.setAcMeasure(std::move(supply));
    EXPECT_EQ(state.getAnalogCount(), 3);
    EXPECT_EQ(state.getAnalog(2), supplyPtr);
    EXPECT_EQ(state.getAnalog(3), nullptr);
    EXPECT_EQ(state.getAnalog(-1), nullptr);

    // Searching goes by the measure's own index and includes the supply: index 2 is the line at
    // position 0, index 1 is the supply.
    EXPECT_EQ(state.findAnalog(2), state.getAnalog(0));
    EXPECT_EQ(state.findAnalog(1), supplyPtr);
    EXPECT_EQ(state.findAnalog(7), nullptr);

    state.addOutput(makeMeasure(MeasureOutput, 4));
    EXPECT_EQ(state.findOutput(4), state.getOutput(0));
    // Position 0 is occupied, but its measure has index 4, so a search for index 0 finds nothing.
    EXPECT_EQ(state.findOutput(0), nullptr);
    EXPECT_EQ(state.getOutput(1), nullptr);
    EXPECT_EQ(state.findRelay(0), nullptr);
    EXPECT_EQ(state.getRelay(0), nullptr);
}

TEST(CEstat, ComputeAnalogsReadsLinesAgainstTheSupply)
{
    CEstat none(16);
    none.addAnalog(makeMeasure(MeasureZoneA, 0, 10));
    EXPECT_FALSE(none.computeAnalogs());  // no supply measure

    // vdd still unknown: the supply is -1.0 and the first line fails.
    CEstat unset(16);
    // A raw value alone is not enough: without vdd the supply cannot be scaled, and a line that is
    // read against it fails too.
    unset.setAcMeasure(makeMeasure(MeasureSupply, 0, 100));
    unset.addAnalog(makeMeasure(MeasureZoneA, 1, 10));
    EXPECT_FALSE(unset.computeAnalogs());
    EXPECT_EQ(unset.getAnalog(0)->getValue(), -1.0f);
    EXPECT_EQ(unset.getAnalog(1)->getValue(), -1.0f);  // the supply

    // With no line at all only the supply is computed, and its result is not looked at.
    CEstat supplyOnly(16);
    supplyOnly.setAcMeasure(makeMeasure(MeasureSupply, 0, 100));
    // The result is true even though vdd is unknown here as well, so true does not prove that the
    // supply value is usable.
    EXPECT_TRUE(supplyOnly.computeAnalogs());

    CEstat state(16);
    // A negative vdd is refused.
    EXPECT_FALSE(state.setVdd(-1.0f));
    EXPECT_TRUE(state.setVdd(3.3f));
    state.setAcMeasure(makeMeasure(MeasureSupply, 0, 200));
    state.addAnalog(makeMeasure(MeasureZoneA, 1, 64));
    state.addAnalog(makeMeasure(MeasureNone, 2, 64));
    state.addAnalog(makeMeasure(MeasureMonitor, 3, 64));
    // The supply is worked out before the lines although it has the last position, since the first
    // line needs it. The run then stops at position 1, and position 2 keeps its 0.0.
    EXPECT_FALSE(state.computeAnalogs());  // stops at the measure without type
    // With these numbers the supply is about 13.95. It is rounded to float here because the line
    // formula below takes the rounded value.
    float supply = static_cast<float>(5.4107 * 3.3f * 200 / 256);
    EXPECT_FLOAT_EQ(state.getAnalog(3)->getValue(), supply);
    // v is 3.3 * 64 / 256 = 0.825, so the line comes to about 0.825 * 22000 / (13.95 - 0.825), or
    // roughly 1383.
    double v = 3.3f * 64 / 256.0;
    EXPECT_FLOAT_EQ(state.getAnalog(0)->getValue(), static_cast<float>(v * 22000 / (supply - v)));
    EXPECT_EQ(state.getAnalog(2)->getValue(), 0.0f);  // never reached
}

TEST(CEstat, WirelessFlagsComeFromFourBitmaps)
{
    CEstat state(16);
    // The device count must be set first, as it fixes the width of each bitmap. Sixteen devices
    // take two bytes each: enabled in bytes 0-1, test failed in 2-3, low battery in 4-5 and
    // failure in 6-7.
    ASSERT_TRUE(state.setWirelessCount(16));
    const Bytes block{0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00};
    ASSERT_TRUE(state.setWirelessFlags(block.data(), block.size()));
    EXPECT_TRUE(state.isWirelessEnabled(0));
    EXPECT_TRUE(state.isWirelessLowBattery(15));
    for (int d = 0; d < 16; ++d) {
        EXPECT_EQ(state.isWirelessEnabled(d), d == 0) << d;
        EXPECT_EQ(state.isWirelessLowBattery(d), d == 15) << d;
        EXPECT_FALSE(state.isWirelessTestFailed(d) || state.isWirelessFailure(d)) << d;
    }
    EXPECT_FALSE(state.isWirelessEnabled(16));
    EXPECT_FALSE(state.isWirelessEnabled(-1));

    // Bytes that did not arrive leave their flags as they were.
    const Bytes partial{0x00, 0x00, 0xFF};
    // Unlike a short status block, a short flag block is applied as far as it goes: bytes 0 and 1
    // clear the enabled flags, byte 2 sets test failed for devices 0 to 7, and the low battery
    // bitmap is untouched.
    state.setWirelessFlags(partial.data(), partial.size());
    EXPECT_FALSE(state.isWirelessEnabled(0));
    EXPECT_TRUE(state.isWirelessTestFailed(3));
    EXPECT_TRUE(state.isWirelessLowBattery(15));

    EXPECT_TRUE(state.setWirelessCount(0));
    EXPECT_EQ(state.getWirelessCount(), 0);
    // A count above the maximum is refused, while a negative one is accepted and stored as zero.
    EXPECT_FALSE(state.setWirelessCount(CEstat::MaxWirelessDevices + 1));
    EXPECT_TRUE(state.setWirelessCount(-3));
    EXPECT_EQ(state.getWirelessCount(), 0);
}

TEST(CEstat, WirelessBitmapsOfAPartialByteAreRoundedUp)
{
    // Twelve devices: each bitmap takes two bytes, devices 8-11 in the second.
    CEstat state(16);
    state.setWirelessCount(12);
    // The 0x08 in byte 1 is device 8 + 3 = 11, and byte 6 opens the fourth bitmap. Rounding 12 / 8
    // down to one byte would put both in the wrong place.
    const Bytes block{0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00};
    state.setWirelessFlags(block.data(), block.size());
    EXPECT_TRUE(state.isWirelessEnabled(11));
    EXPECT_TRUE(state.isWirelessFailure(0));
    // Device 3 has the same bit as device 11, one byte earlier.
    EXPECT_EQ(state.isWirelessEnabled(3), false);
}

TEST(CEstat, ClockTextsFromAMemoryReadReply)
{
    CEstat state(16);
    // The first three bytes are skipped. The next six are plain binary numbers in the order they
    // are printed, each padded to two digits.
    const Bytes reply{0x06, 0x00, 0x03, 7, 8, 9, 5, 3, 9};
    // One missing byte refuses the whole reply, so the texts never mix old and new fields.
    EXPECT_FALSE(state.setDateTime(reply.data(), reply.size() - 1));
    EXPECT_EQ(state.getTimeText(), "00:00:00");
    ASSERT_TRUE(state.setDateTime(reply.data(), reply.size()));
    EXPECT_EQ(state.getTimeText(), "07:08:09");
    EXPECT_EQ(state.getDateText(), "05/03/09");
}

TEST(CEstat, CoverageLevelIsTheThirdByteOfTheCoverageCode)
{
    CEstat state(16);
    CCodi& code = state.getCoverageCode();
    code.setType(CCodi::TypeNibble6);
    // The six hex digits form the bytes 01, 02 and C8, and 0xC8 is 200. This query applies no
    // upper limit, unlike getReportedCoverageLevel.
    code.setValue("0102C8");
    EXPECT_EQ(state.getCoverageLevel(), 0);  // coverage not declared
    state.setCoverage(true);
    EXPECT_EQ(state.getCoverageLevel(), 200);

    // A code too short for a level byte reports none.
    code.setType(CCodi::TypeBitmask);
    EXPECT_EQ(state.getCoverageLevel(), 0);
}

TEST(CEstat, ClockIsKnownOnlyOnceThePanelSentIt)
{
    CEstat state(16);
    EXPECT_FALSE(state.isClockReceived());
    const Bytes reply{0x06, 0x00, 0x03, 7, 8, 9, 5, 3, 9};
    // A refused reply must not mark the clock as received either.
    EXPECT_FALSE(state.setDateTime(reply.data(), reply.size() - 1));
    EXPECT_FALSE(state.isClockReceived());
    ASSERT_TRUE(state.setDateTime(reply.data(), reply.size()));
    EXPECT_TRUE(state.isClockReceived());
    state.reset();
    EXPECT_FALSE(state.isClockReceived());
}

// What a file held or an earlier connection read is not what this
// connection's panel reported: every live item waits for the panel again,
// its value kept, and the map icons show no state meanwhile.
TEST(CEstat, ANewConnectionForgetsEveryReportedItemButKeepsTheValues)
{
    CEstat state(16);
    state.addOutput(makeMeasure(MeasureOutput, 0, 1));
    state.addRelay(makeMeasure(MeasureRelay, 0, 1));
    state.addAnalog(makeMeasure(MeasureZoneA, 0, 40));
    state.setAcMeasure(makeMeasure(MeasureSupply, 1, 90));
    // Eight devices need one byte per bitmap, so the flag block further down has four bytes.
    state.setWirelessCount(8);
    state.computeOutputs();
    state.computeRelays();
    CMapElement* zone = place(state, 2, -1, -1);
    CMapElement* output = place(state, -1, 0, -1);
    CMapElement* relay = place(state, -1, -1, 0);

    // A file's bypass bit is not a report.
    ASSERT_TRUE(state.setZoneBypassed(2));
    EXPECT_FALSE(state.isStatusReceived());
    EXPECT_FALSE(zone->isReported());
    // The bypass bit is set in the record, yet the icon hides it because the panel has not
    // reported the status.
    EXPECT_FALSE(zone->isBypassed());

    // Byte 4 is the first bypass byte, and 0x04 is zone 2, the zone with the icon.
    const Bytes block{0, 0, 0, 0, 0x04, 0, 0, 0, 0x01, 0};
    ASSERT_TRUE(state.setStatusBytes(block.data(), block.size()));
    const Bytes flags{0xFF, 0, 0, 0};
    ASSERT_TRUE(state.setWirelessFlags(flags.data(), flags.size()));
    state.refreshMapElements();
    EXPECT_TRUE(state.isStatusReceived());
    EXPECT_TRUE(state.isWirelessReceived());
    EXPECT_TRUE(zone->isReported());
    EXPECT_TRUE(output->isReported());
    EXPECT_TRUE(output->isActive());
    EXPECT_TRUE(relay->isReported());

    // This also updates the icons, which are checked below without a refresh.
    state.forgetReported();
    EXPECT_FALSE(state.isStatusReceived());
    EXPECT_FALSE(state.isWirelessReceived());
    // With one listed line, analog position 1 is the supply, so it has to be forgotten along with
    // the lines.
    for (CMesura* point : {state.getOutput(0), state.getRelay(0), state.getAnalog(0), state.getAnalog(1)})
        EXPECT_FALSE(point->isReceived()) << point->getType();
    for (CMapElement* element : {zone, output, relay}) {
        EXPECT_FALSE(element->isReported());
        EXPECT_FALSE(element->isActive() || element->isBypassed() || element->isAlarm());
    }
    EXPECT_EQ(state.getOutput(0)->getValueText(), "Enabled") << "the value itself stays";
    EXPECT_TRUE(state.isWirelessEnabled(0));
}

// The unread coverage code's bytes read 0xFF: no level until the panel sent
// the code, and none for a byte no panel means as a percentage.
TEST(CEstat, ReportedCoverageLevelIsOneThePanelSentAndCanMean)
{
    CEstat state(16);
    state.setCoverage(true);
    CCodi& code = state.getCoverageCode();
    code.setType(CCodi::TypeNibble6);
    EXPECT_EQ(state.getCoverageLevel(), 255);
    EXPECT_FALSE(state.isCoverageReceived());
    // No usable level is told as -1, which keeps it apart from a real level of 0.
    EXPECT_EQ(state.getReportedCoverageLevel(), -1);

    ASSERT_TRUE(state.setCoverageReceived(true));
    // The last two digits are the level in hex: 4B is 75 and 64 is 100, the highest accepted. 65
    // is 101 and already gives -1.
    const std::pair<const char*, int> cases[] = {
        {"000000", 0}, {"00004B", 75}, {"000064", 100}, {"000065", -1}, {"0000FF", -1},
    };
    for (const auto& [value, level] : cases) {
        code.setValue(value);
        EXPECT_EQ(state.getReportedCoverageLevel(), level) << value;
    }
    code.setValue("00004B");
    state.setCoverage(false);
    EXPECT_EQ(state.getReportedCoverageLevel(), -1);
    state.setCoverage(true);
    state.reset();
    // The reset withdrew the coverage, so it is declared again. The code still holds 75, which
    // leaves the missing reception as the reason for -1.
    state.setCoverage(true);
    EXPECT_FALSE(state.isCoverageReceived());
    EXPECT_EQ(state.getReportedCoverageLevel(), -1);
}

TEST(CEstat, ResetDropsTheReportAndClearAlsoTheModelDefinitions)
{
    CEstat state(16);
    state.setZoneCount(8);
    state.setAreaCount(4);
    state.setVdd(3.3f);
    state.addAnalog(makeMeasure(MeasureZoneA, 0));
    state.setAcMeasure(makeMeasure(MeasureSupply, 1));
    state.addOutput(makeMeasure(MeasureOutput, 0));
    state.addRelay(makeMeasure(MeasureRelay, 0));
    state.setWirelessCount(8);
    state.setZoneDetected(2);
    state.setEventPointer(77);
    state.setCoverage(true);
    state.getCoverageCode().setType(CCodi::TypeNibble6);
    state.getCoverageCode().setValue("0000FF");
    // These flags start as true, so they are turned off here to make their return to true after
    // the reset visible.
    state.setGeneral(false);
    state.setOutputs(false);
    state.setAnalog(false);
    state.setWireless(false);
    state.setPhoneTest(false);
    state.setGraphicState(false);
    state.getGrafic().setMapFile(0, "plan.gif");
    place(state, 2, -1, -1);

    state.reset();
    EXPECT_EQ(state.getZoneCount(), 0);
    EXPECT_EQ(state.getAreaCount(), 0);
    EXPECT_EQ(state.getAnalogCount(), 0);
    EXPECT_EQ(state.getOutputCount(), 0);
    EXPECT_EQ(state.getRelayCount(), 0);
    EXPECT_EQ(state.getWirelessCount(), 0);
    EXPECT_EQ(state.getEventPointer(), 0);
    EXPECT_FALSE(state.hasCoverage());
    EXPECT_TRUE(state.hasGeneral() && state.hasOutputs() && state.hasAnalog() && state.hasWireless()
                && state.hasPhoneTest() && state.hasGraphicState());
    EXPECT_EQ(state.getGrafic().getElementCount(), 0);
    EXPECT_EQ(state.getGrafic().getMapFile(0), "");
    // The supply measure went with the reset, and without one the computation fails.
    EXPECT_FALSE(state.computeAnalogs());
    // With a zone count of 0 every zone query answers false, so the count is restored to show that
    // the detection bit itself is gone.
    state.setZoneCount(8);
    EXPECT_FALSE(state.isZoneDetected(2));
    EXPECT_EQ(state.getCoverageCode().getValue(), "0000FF");  // the definition survives a reset

    // A cleared record is a new one: zone count 16 and an empty coverage code.
    state.clear();
    // Here clear differs from reset, which leaves the zone count at 0.
    EXPECT_EQ(state.getZoneCount(), 16);
    EXPECT_EQ(state.getCoverageCode().getType(), 0);
    EXPECT_EQ(state.getCoverageCode().getValue(), "");
}
