/*
 * Checks how a raw converter byte becomes a physical value. A measure is given its type, the
 * converter voltage vdd, the supply voltage and the raw byte; compute() then picks the formula by
 * type, and the value or its text is read afterwards. The voltage on the converter is vdd x raw /
 * 256. When an input the type needs has not arrived, compute() returns false and the value is -1,
 * while temperatures, outputs and relays work from the raw byte alone.
 */
#include "model/CMesura.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A vdd or supply of -1 stands for a voltage not yet known.
CMesura measure(int type, float vdd, float supply, std::uint8_t raw)
{
    CMesura m;
    m.setType(type);
    m.setVdd(vdd);
    m.setSupply(supply);
    m.setRaw(raw);
    return m;
}

}  // namespace

TEST(CMesura, FormulasGiveThePhysicalValue)
{
    // vdd 5.0 and raw 128 put 2.5 V on the converter; the supply is 12 V.
    struct Case { int type; double value; } cases[] = {
        {MeasureZoneA, 2.5 * 22000 / 9.5},
        {MeasureZoneB, 2200.0},           // against vdd, not the supply
        {MeasureZoneC, 2.5 * 27000 / 9.5},
        {MeasureZoneD, 32900.0},          // 10.5 V through the divider
        {MeasureSupply, 13.52675},
        {MeasureAuxSupply, 13.52675},
        {MeasureMonitor, 10.075},
    };
    for (const auto& c : cases) {
        // Zone A gives 2.5 x 22000 / (12 - 2.5), about 5789, and zone B 2.5 x 2200 / (5 - 2.5) =
        // 2200. Both supply types give 5.4107 x 2.5 = 13.52675.
        CMesura m = measure(c.type, 5.0f, 12.0f, 128);
        EXPECT_TRUE(m.compute()) << c.type;
        EXPECT_FLOAT_EQ(m.getValue(), static_cast<float>(c.value)) << c.type;
    }
}

TEST(CMesura, AnalogMeasuresWaitForVddAndSupply)
{
    CMesura line;
    line.setType(MeasureZoneA);
    EXPECT_FALSE(line.compute());
    EXPECT_EQ(line.getValue(), -1.0f);
    line.setVdd(5.0f);
    EXPECT_FALSE(line.compute());
    EXPECT_EQ(line.getValue(), -1.0f);
    line.setSupply(12.0f);
    EXPECT_TRUE(line.compute());

    // The monitor input ignores the supply but still waits for it.
    CMesura monitor = measure(MeasureMonitor, 5.0f, -1.0f, 10);
    EXPECT_FALSE(monitor.compute());

    // The supply measure needs only vdd and becomes its own supply.
    CMesura supply = measure(MeasureSupply, 5.0f, -1.0f, 200);
    EXPECT_TRUE(supply.compute());
    EXPECT_FLOAT_EQ(supply.getValue(), static_cast<float>(5.4107 * 5.0 * 200 / 256));
    // The result is stored as the measure's own supply, so none has to be given first.
    EXPECT_EQ(supply.getSupply(), supply.getValue());
}

TEST(CMesura, ZeroDivisorGives999)
{
    // With vdd 0 both the converter voltage and the divisor are 0. The fixed 999 stands in for the
    // quotient, and compute() still reports success.
    CMesura m = measure(MeasureZoneB, 0.0f, 12.0f, 77);
    EXPECT_TRUE(m.compute());
    EXPECT_EQ(m.getValue(), 999.0f);

    // Half of vdd 12.8 on the converter equals the 6.4 V supply.
    CMesura shorted = measure(MeasureZoneA, 12.8f, 6.4f, 128);
    EXPECT_TRUE(shorted.compute());
    EXPECT_EQ(shorted.getValue(), 999.0f);
}

TEST(CMesura, ValueOutsideTheFloatRangeIsInfinite)
{
    // 5.4107 x 3e38 x 255 / 256 is about 1.6e39, above the largest float of about 3.4e38.
    CMesura m = measure(MeasureSupply, 3e38f, -1.0f, 255);
    EXPECT_TRUE(m.compute());
    EXPECT_TRUE(std::isinf(m.getValue()));
    EXPECT_GT(m.getValue(), 0.0f);
}

TEST(CMesura, OutputsAndRelaysAreOnOff)
{
    for (int type : {MeasureOutput, MeasureRelay}) {
        CMesura m = measure(type, -1.0f, -1.0f, 0);
        EXPECT_TRUE(m.compute());
        EXPECT_EQ(m.getValue(), 0.0f);
        EXPECT_EQ(m.getValueText(), "Disabled");
        m.setRaw(7);
        EXPECT_TRUE(m.compute());
        // Any raw value but 0 means on. The value is then -1, the same number a failed compute()
        // gives, so the text is what tells the two apart.
        EXPECT_EQ(m.getValue(), -1.0f);
        EXPECT_EQ(m.getValueText(), "Enabled");
    }
}

TEST(CMesura, TemperatureFollowsTheThermistorCurve)
{
    struct Case { std::uint8_t raw; float value; } cases[] = {
        {0, 100.0f}, {20, 100.0f}, {21, 98.8f}, {23, 92.2f}, {32, 80.0f}, {47, 65.0f}, {64, 53.1f},
        {80, 44.0f}, {81, 43.5f}, {95, 36.5f}, {128, 22.4f}, {160, 10.0f}, {184, 0.4f}, {185, 0.0f},
        {186, -0.5f}, {224, -20.7f}, {240, -35.0f}, {244, -40.0f}, {246, -45.0f}, {250, -50.0f},
        {255, 0.0f},
    };
    // The curve is flat at 100 up to raw 20 and reaches -50 at 250; raw 255 gives 0 instead of a
    // still lower temperature.
    for (const auto& c : cases) {
        CMesura m = measure(MeasureTemperature, -1.0f, -1.0f, c.raw);
        EXPECT_TRUE(m.compute()) << int(c.raw);
        EXPECT_EQ(m.getValue(), c.value) << int(c.raw);
    }

    // The curve never rises and keeps one decimal.
    float previous = 1000.0f;
    // The loop stops at 254, because the 0 of raw 255 would count as a rise.
    for (int raw = 0; raw < 255; ++raw) {
        CMesura m = measure(MeasureTemperature, -1.0f, -1.0f, static_cast<std::uint8_t>(raw));
        m.compute();
        EXPECT_LE(m.getValue(), previous) << raw;
        EXPECT_NEAR(m.getValue() * 10.0f, std::round(m.getValue() * 10.0f), 1e-3) << raw;
        previous = m.getValue();
    }
}

TEST(CMesura, ValueTextHasSixDecimalsAndUnits)
{
    CMesura m = measure(MeasureAuxSupply, 5.0f, 12.0f, 0);
    m.setUnits("V");
    m.compute();
    EXPECT_EQ(m.getValueText(), "0.000000 V");

    CMesura unset;
    // Nothing has been computed, so the value is still 0 and not -1. The space before the units is
    // there even when they are empty.
    EXPECT_EQ(unset.getValueText(), "0.000000 ");
}

TEST(CMesura, SettersRefuseOutOfRange)
{
    CMesura m;
    EXPECT_TRUE(m.setIndex(3));
    EXPECT_FALSE(m.setIndex(-1));
    EXPECT_EQ(m.getIndex(), 3);

    EXPECT_TRUE(m.setType(MeasureTemperature));
    // An unknown type resets the measure to MeasureNone, unlike a refused index, which keeps the
    // old one. compute() then fails although both voltages are known.
    EXPECT_FALSE(m.setType(11));
    EXPECT_EQ(m.getType(), MeasureNone);
    EXPECT_FALSE(m.setType(0));
    m.setVdd(5.0f);
    m.setSupply(12.0f);
    EXPECT_FALSE(m.compute());
    EXPECT_EQ(m.getValue(), -1.0f);
}
