#pragma once
// One measured point of a component: an analog input whose raw converter byte
// becomes a physical value (line resistance, voltage, temperature), or an
// on/off point (one output or one relay).

#include <cstdint>
#include <string>

// What a measure computes, as the model file declares it.
enum MeasureType : int {
    MeasureNone = -1,
    MeasureZoneA = 1,       // zone line against the supply, 22k
    MeasureZoneB = 2,       // zone line against vdd, 2k2
    MeasureZoneC = 3,       // zone line against the supply, 27k
    MeasureZoneD = 4,       // zone line through the 4.2 divider, 4k7
    MeasureSupply = 5,      // mains-fed supply; its value is the supply voltage
    MeasureAuxSupply = 6,
    MeasureMonitor = 7,
    MeasureOutput = 8,
    MeasureRelay = 9,
    MeasureTemperature = 10,
};

class CMesura
{
public:
    CMesura() = default;

    bool setIndex(int index);
    bool setDescr(const std::string& descr);
    bool setUnits(const std::string& units);
    bool setType(int type);
    // The panel's byte for this point; from then on the measure counts as
    // reported by the panel.
    bool setRaw(std::uint8_t raw);
    bool isReceived() const { return received_; }
    // Waits again for the panel, as after a new connection.
    void forgetReceived() { received_ = false; }
    bool setVdd(float vdd);
    bool setSupply(float supply);

    // Computes the value from the raw byte. False, with the value -1.0, while
    // vdd (or, for all but the supply measure, the supply) is unknown or the
    // type is not set; a zero divisor gives 999.0.
    bool compute();

    int getIndex() const { return index_; }
    const std::string& getDescr() const { return descr_; }
    const std::string& getUnits() const { return units_; }
    int getType() const { return type_; }
    float getValue() const { return value_; }
    float getSupply() const { return supply_; }

    // "Enabled"/"Disabled" for outputs and relays, else the value and units.
    const std::string& getValueText();

private:
    int index_ = 0;
    std::string descr_;
    std::string units_;
    int type_ = MeasureNone;
    std::uint8_t raw_ = 0;
    bool received_ = false;
    float value_ = 0.0f;
    std::string valueText_;
    float vdd_ = -1.0f;
    float supply_ = -1.0f;
};
