/*
 * Turns a point's raw byte into a physical value or an on/off state, then into text. Type, raw
 * byte, vdd and supply are stored first without recalculating; compute() then derives the value
 * from them, and getValueText() formats whatever compute() last left. A change to any input
 * therefore shows only after another compute(). The supply measure also stores its result as its
 * own supply, where getSupply() can read it.
 */
#include "model/CMesura.h"

#include <cstdio>
#include <limits>

namespace {

// Marks vdd or supply as not yet known; the model and the panel never give it.
constexpr float NotSet = -1.0f;
// What a line measure shows when its divisor vanishes.
constexpr double ZeroDivisorValue = 999.0;
constexpr double ConverterStep = 0.00390625;  // 1/256 of vdd per raw count
constexpr double SupplyFactor = 5.4107;
constexpr double MonitorFactor = 4.03;
constexpr double ZoneDDivider = 4.2;

// Thermistor curve of the temperature input, degrees by raw converter byte.
// Flat at both ends; the last entry is what the panel reports for an open input.
const float temperatureTable[256] = {
    100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f,  // 0
    100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f,  // 8
    100.0f, 100.0f, 100.0f, 100.0f, 100.0f,  98.8f,  95.0f,  92.2f,  // 16
     90.8f,  89.5f,  88.1f,  86.8f,  85.4f,  84.1f,  82.7f,  81.4f,  // 24
     80.0f,  79.0f,  78.0f,  77.0f,  76.0f,  75.0f,  74.0f,  73.0f,  // 32
     72.0f,  71.0f,  70.0f,  69.0f,  68.0f,  67.0f,  66.0f,  65.0f,  // 40
     64.3f,  63.6f,  62.9f,  62.2f,  61.5f,  60.8f,  60.1f,  59.4f,  // 48
     58.7f,  58.0f,  57.3f,  56.6f,  55.9f,  55.2f,  54.5f,  53.8f,  // 56
     53.1f,  52.5f,  52.0f,  51.4f,  50.8f,  50.3f,  49.7f,  49.1f,  // 64
     48.6f,  48.0f,  47.4f,  46.8f,  46.3f,  45.7f,  45.1f,  44.6f,  // 72
     44.0f,  43.5f,  43.0f,  42.5f,  42.0f,  41.5f,  41.0f,  40.5f,  // 80
     40.0f,  39.5f,  39.0f,  38.5f,  38.0f,  37.5f,  37.0f,  36.5f,  // 88
     36.1f,  35.6f,  35.2f,  34.8f,  34.4f,  33.9f,  33.5f,  33.1f,  // 96
     32.7f,  32.2f,  31.8f,  31.4f,  30.9f,  30.5f,  30.1f,  29.7f,  // 104
     29.2f,  28.8f,  28.4f,  28.0f,  27.5f,  27.1f,  26.7f,  26.2f,  // 112
     25.8f,  25.4f,  25.0f,  24.5f,  24.1f,  23.7f,  23.3f,  22.8f,  // 120
     22.4f,  22.0f,  21.6f,  21.2f,  20.8f,  20.5f,  20.1f,  19.7f,  // 128
     19.3f,  18.9f,  18.5f,  18.1f,  17.8f,  17.4f,  17.0f,  16.6f,  // 136
     16.2f,  15.8f,  15.4f,  15.0f,  14.6f,  14.3f,  13.9f,  13.5f,  // 144
     13.1f,  12.7f,  12.3f,  11.9f,  11.6f,  11.2f,  10.8f,  10.4f,  // 152
     10.0f,   9.6f,   9.2f,   8.8f,   8.4f,   8.0f,   7.6f,   7.2f,  // 160
      6.8f,   6.4f,   6.0f,   5.6f,   5.2f,   4.8f,   4.4f,   4.0f,  // 168
      3.6f,   3.2f,   2.8f,   2.4f,   2.0f,   1.6f,   1.2f,   0.8f,  // 176
      0.4f,   0.0f,  -0.5f,  -1.0f,  -1.6f,  -2.1f,  -2.6f,  -3.2f,  // 184
     -3.7f,  -4.2f,  -4.8f,  -5.3f,  -5.8f,  -6.3f,  -6.9f,  -7.4f,  // 192
     -7.9f,  -8.5f,  -9.0f,  -9.5f, -10.1f, -10.6f, -11.1f, -11.7f,  // 200
    -12.2f, -12.7f, -13.3f, -13.8f, -14.3f, -14.9f, -15.4f, -15.9f,  // 208
    -16.4f, -17.0f, -17.5f, -18.0f, -18.6f, -19.1f, -19.6f, -20.2f,  // 216
    -20.7f, -21.6f, -22.5f, -23.4f, -24.3f, -25.2f, -26.1f, -27.0f,  // 224
    -27.8f, -28.7f, -29.6f, -30.5f, -31.4f, -32.3f, -33.2f, -34.1f,  // 232
    -35.0f, -36.2f, -37.5f, -38.8f, -40.0f, -42.0f, -45.0f, -50.0f,  // 240
    -50.0f, -50.0f, -50.0f, -50.0f, -50.0f, -50.0f, -50.0f,   0.0f,  // 248
};

// Resistance of a zone line read as a divider: v over the drop left on the reference.
double lineValue(double v, double ohms, double reference)
{
    // At half the reference the line equals the known resistor: v 1.5 against 3.0 with 2200 ohms
    // gives 2200. A v above the reference gives a negative result.
    double divisor = reference - v;
    if (divisor == 0.0)
        return ZeroDivisorValue;
    return v * ohms / divisor;
}

// A value beyond the float range (a damaged vdd in a model file) shows as
// infinite instead of being narrowed out of range.
float toFloat(double value)
{
    // NaN fails both comparisons and reaches the cast, which keeps it NaN.
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool isOnOff(int type)
{
    return type == MeasureOutput || type == MeasureRelay;
}

}  // namespace

bool CMesura::setIndex(int index)
{
    if (index < 0)
        return false;
    index_ = index;
    return true;
}

bool CMesura::setDescr(const std::string& descr)
{
    descr_ = descr;
    return true;
}

bool CMesura::setUnits(const std::string& units)
{
    units_ = units;
    return true;
}

bool CMesura::setType(int type)
{
    // Unlike a refused index, a refused type discards the previous one, so compute() fails until a
    // valid type is set.
    if (type < MeasureZoneA || type > MeasureTemperature) {
        type_ = MeasureNone;
        return false;
    }
    type_ = type;
    return true;
}

bool CMesura::setRaw(std::uint8_t raw)
{
    raw_ = raw;
    // A raw byte of 0 counts as received too, which raw_ alone could not show because it starts at
    // 0.
    received_ = true;
    return true;
}

bool CMesura::setVdd(float vdd)
{
    vdd_ = vdd;
    return true;
}

bool CMesura::setSupply(float supply)
{
    supply_ = supply;
    return true;
}

bool CMesura::compute()
{
    // On/off points and temperatures use the raw byte alone, so they compute even while vdd and
    // supply are unknown. The auxiliary supply and monitor measures wait for the supply although
    // their formulas do not use it.
    bool analog = !isOnOff(type_) && type_ != MeasureTemperature;
    if (analog && (vdd_ == NotSet || (type_ != MeasureSupply && supply_ == NotSet))) {
        value_ = NotSet;
        return false;
    }

    // With vdd 3.3 and raw 128, v is 1.65. Raw 255 gives 255/256 of vdd, so for a positive vdd the
    // divisor of zone B never reaches zero.
    double v = static_cast<double>(vdd_) * raw_ * ConverterStep;
    double vdd = vdd_;
    double supply = supply_;
    double value = 0.0;
    switch (type_) {
    case MeasureZoneA: value = lineValue(v, 22000.0, supply); break;
    case MeasureZoneB: value = lineValue(v, 2200.0, vdd); break;
    case MeasureZoneC: value = lineValue(v, 27000.0, supply); break;
    // The input is scaled up before it is compared with the supply: v 1.65 becomes 6.93, which
    // against a supply of 13.86 gives 4700.
    case MeasureZoneD: value = lineValue(ZoneDDivider * v, 4700.0, supply); break;
    case MeasureSupply: value = SupplyFactor * v; break;
    case MeasureAuxSupply: value = SupplyFactor * v; break;
    case MeasureMonitor: value = MonitorFactor * v; break;
    case MeasureOutput:
    // An active point has the value -1.0, the same number as NotSet, so only the result of
    // compute() tells the two apart.
    case MeasureRelay: value = raw_ != 0 ? -1.0 : 0.0; break;
    // The byte cannot index past the 256 entries; raw 128 gives 22.4 degrees.
    case MeasureTemperature: value = temperatureTable[raw_]; break;
    default:
        value_ = NotSet;
        return false;
    }
    value_ = toFloat(value);
    if (type_ == MeasureSupply)
        supply_ = value_;
    return true;
}

const std::string& CMesura::getValueText()
{
    // The words follow value_, not raw_: before the first compute() value_ is 0, which reads
    // "Disabled".
    if (isOnOff(type_)) {
        valueText_ = value_ != 0.0f ? "Enabled" : "Disabled";
        return valueText_;
    }
    // "%f" of the largest float needs 47 characters.
    char number[64];
    // "%f" writes six decimals, so 22.4 appears as 22.400000 before the units. The text is kept in
    // a member because a reference to it is returned; the next call overwrites it.
    std::snprintf(number, sizeof number, "%f", static_cast<double>(value_));
    valueText_ = number;
    valueText_ += ' ';
    valueText_ += units_;
    return valueText_;
}
