#pragma once
// What the panel last reported about one component (zone bitmaps, armed areas,
// warnings, clock, event pointer, measures, wireless device flags) and what its
// model says it can report (counts, measures, capability flags, coverage code),
// with the component's graphic maps, whose icons follow the zone bitmaps.

#include "model/CCodi.h"
#include "model/CGrafic.h"
#include "model/CMesura.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEstat
{
public:
    // Zones the bitmaps hold.
    static constexpr int BitmapZones = 16;
    // Parameter bytes of the panel's state reply.
    static constexpr std::size_t StatusBlockSize = 10;
    // The clock sits in bytes 3 to 8 of a memory-read reply.
    static constexpr std::size_t ClockReplySize = 9;
    // More wireless devices than a bus could carry means a damaged model file.
    static constexpr int MaxWirelessDevices = 4096;
    // The same holds for zones.
    static constexpr int MaxZones = 4096;

    explicit CEstat(int zoneCount);
    ~CEstat();
    CEstat(const CEstat&) = delete;
    CEstat& operator=(const CEstat&) = delete;

    // Drops measures, wireless devices and maps, zeroes the state bytes and
    // counts and turns the capability flags back to their defaults. The
    // coverage code keeps its definition and value.
    void reset();
    // Back to the state of a new record, coverage code and zone count included:
    // for a component that is cleared or gets another model.
    void clear();

    bool setZoneCount(int zones);
    int getZoneCount() const { return zoneCount_; }
    bool setAreaCount(int areas);
    int getAreaCount() const { return areaCount_; }

    // False for a zone outside the zone count or the bitmaps.
    bool isZoneDetected(int zone) const;
    bool isZoneAlarm(int zone) const;
    bool isZoneBypassed(int zone) const;
    bool isZoneFailure(int zone) const;
    // Set the zone's bit (never clear it) and refresh the map icons.
    bool setZoneDetected(int zone);
    bool setZoneAlarm(int zone);
    bool setZoneBypassed(int zone);
    bool setZoneFailure(int zone);

    std::uint8_t getAreaState() const { return areas_; }
    bool setAreaState(std::uint8_t areas);
    std::uint8_t getPanelStatus() const { return panelStatus_; }
    bool setPanelStatus(std::uint8_t status);

    // Applies the 10-byte status block of the panel's state reply; false,
    // nothing changed, for a shorter block. The zones, areas and warnings
    // count as reported from then on.
    bool setStatusBytes(const std::uint8_t* block, std::size_t length);
    // The panel sent its status block since the record was built, reset or
    // its connection opened; until then the zone bitmaps, areas and warnings
    // are what a file held or nothing, not what a panel said.
    bool isStatusReceived() const { return statusReceived_; }
    bool setStatusReceived(bool received);
    // Takes hour, minute, second, day, month, year from bytes 3 to 8 of a
    // memory-read reply; false, nothing changed, for a shorter reply.
    bool setDateTime(const std::uint8_t* reply, std::size_t length);
    std::string getDateText() const;
    std::string getTimeText() const;
    // The panel sent its clock since the record was built or reset; until
    // then the clock bytes are not a time.
    bool isClockReceived() const { return clockReceived_; }
    bool setEventPointer(int slot);
    int getEventPointer() const { return eventPointer_; }

    bool setVdd(float vdd);
    // The record owns every measure handed to it.
    bool setAcMeasure(std::unique_ptr<CMesura> measure);
    int addAnalog(std::unique_ptr<CMesura> measure);
    int addOutput(std::unique_ptr<CMesura> measure);
    int addRelay(std::unique_ptr<CMesura> measure);
    // Analog measures, plus one for the supply measure when there is one.
    int getAnalogCount() const;
    int getOutputCount() const { return static_cast<int>(outputs_.size()); }
    int getRelayCount() const { return static_cast<int>(relays_.size()); }
    // By position; the position after the last analog measure is the supply
    // measure. Null out of range.
    CMesura* getAnalog(int i) const;
    CMesura* getOutput(int i) const;
    CMesura* getRelay(int i) const;
    // By the measure's index (its byte in the panel's reply); null when none.
    CMesura* findAnalog(int index) const;
    CMesura* findOutput(int index) const;
    CMesura* findRelay(int index) const;
    // Supply first, then every analog measure against vdd and the supply;
    // false without a supply measure or at the first measure that fails.
    bool computeAnalogs();
    bool computeOutputs();
    bool computeRelays();

    // Rebuilds n device records, all flags off; false for n past the cap.
    bool setWirelessCount(int devices);
    int getWirelessCount() const { return static_cast<int>(wirelessDevices_.size()); }
    // Four bitmaps, one per flag, each of a whole number of bytes (8 devices
    // per byte). Flags whose bytes were not received keep their values.
    // The devices count as reported from then on.
    bool setWirelessFlags(const std::uint8_t* block, std::size_t length);
    bool isWirelessReceived() const { return wirelessReceived_; }
    bool isWirelessEnabled(int device) const;
    bool isWirelessTestFailed(int device) const;
    bool isWirelessLowBattery(int device) const;
    bool isWirelessFailure(int device) const;

    bool setCoverage(bool on);
    bool hasCoverage() const { return hasCoverage_; }
    CCodi& getCoverageCode() { return coverageCode_; }
    const CCodi& getCoverageCode() const { return coverageCode_; }
    // Byte 2 of the coverage code's panel bytes; 0 without coverage.
    int getCoverageLevel();
    // The panel sent its coverage code since the record was built or reset;
    // until then the code's bytes are not a level.
    bool setCoverageReceived(bool received);
    bool isCoverageReceived() const { return coverageReceived_; }
    // Everything the panel reported (status, clock, coverage, outputs,
    // relays, measures, wireless devices) waits again for the panel, as
    // after a new connection; the values themselves stay.
    void forgetReported();
    // The coverage level the panel reported, 0 to 100; -1 without coverage,
    // before the panel sent one, and for a byte past 100, which no panel
    // means as a level.
    int getReportedCoverageLevel();

    bool setGeneral(bool on);
    bool hasGeneral() const { return hasGeneral_; }
    bool setOutputs(bool on);
    bool hasOutputs() const { return hasOutputs_; }
    bool setAnalog(bool on);
    bool hasAnalog() const { return hasAnalog_; }
    bool setWireless(bool on);
    bool hasWireless() const { return hasWireless_; }
    bool setPhoneTest(bool on);
    bool hasPhoneTest() const { return hasPhoneTest_; }
    bool setGraphicState(bool on);
    bool hasGraphicState() const { return hasGraphicState_; }

    CGrafic& getGrafic() { return grafic_; }
    const CGrafic& getGrafic() const { return grafic_; }

    // Brings every map icon in step with the zone bitmaps and the output and
    // relay values; an icon whose point the panel has not reported shows no
    // live state.
    void refreshMapElements();

private:
    // The four zone bitmaps, two bytes each: zones 1-8, then 9-16.
    enum Bitmap { Detection = 0, Alarm = 1, Bypass = 2, Failure = 3 };
    enum WirelessFlag { Enabled = 0, TestFailed = 1, LowBattery = 2, DeviceFailure = 3 };

    // The zone's bit, whatever the zone count; false past the bitmaps.
    bool bitmapBit(Bitmap bitmap, int zone) const;
    bool zoneBit(Bitmap bitmap, int zone) const;
    bool setZoneBit(Bitmap bitmap, int zone);
    bool wirelessFlag(int device, WirelessFlag flag) const;

    std::array<std::uint8_t, 8> zones_{};
    std::uint8_t areas_ = 0;
    std::uint8_t panelStatus_ = 0;
    std::array<std::uint8_t, 6> clock_{};
    bool clockReceived_ = false;
    bool statusReceived_ = false;
    bool wirelessReceived_ = false;
    int zoneCount_ = 0;
    int areaCount_ = 0;
    int eventPointer_ = 0;
    std::vector<std::unique_ptr<CMesura>> analogs_;
    std::unique_ptr<CMesura> supply_;
    std::vector<std::unique_ptr<CMesura>> outputs_;
    std::vector<std::unique_ptr<CMesura>> relays_;
    float vdd_ = -1.0f;
    std::vector<std::array<bool, 4>> wirelessDevices_;
    CCodi coverageCode_;
    bool hasCoverage_ = false;
    bool coverageReceived_ = false;
    bool hasGeneral_ = true;
    bool hasOutputs_ = true;
    bool hasAnalog_ = true;
    bool hasWireless_ = true;
    bool hasPhoneTest_ = true;
    bool hasGraphicState_ = true;
    CGrafic grafic_;
    // The zone count a new record is built with.
    int constructedZoneCount_;
};
