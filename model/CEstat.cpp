/*
 * Turns the panel's raw reply blocks into per-zone, per-area, clock and per-device state, and
 * keeps the measures and capability settings of the same component. Setters store the bytes and
 * raise a received flag, and forgetReported() lowers these flags while leaving the values in
 * place. The zone getters and the map icons read the same four bitmaps in zones_, but the icons
 * also wait for the received flag. Changes to the zone bitmaps refresh the icons at once; after
 * computing outputs or relays the caller has to call refreshMapElements() itself.
 */
#include "model/CEstat.h"

#include <cstdio>

namespace {

// Where each byte of the panel's state reply goes: a zone bitmap byte (0-7,
// in the record's order), the armed areas or the panel status.
constexpr int AreasByte = -1;
// Both markers are negative so that they cannot be mistaken for an index into zones_.
constexpr int PanelStatusByte = -2;
// The reply interleaves the bitmaps while zones_ keeps the two bytes of each bitmap side by side,
// so every byte needs its own target. A second block byte of 0x05 goes to zones_[2] and puts zones
// 0 and 2, counted from 0, in alarm.
constexpr int statusBlockTarget[CEstat::StatusBlockSize] = {
    0,  // detection, zones 1-8
    2,  // alarm, zones 1-8
    1,  // detection, zones 9-16
    3,  // alarm, zones 9-16
    4,  // bypass, zones 1-8
    5,  // bypass, zones 9-16
    AreasByte,
    PanelStatusByte,
    6,  // failure, zones 1-8
    7,  // failure, zones 9-16
};

constexpr std::size_t ClockOffset = 3;
constexpr int WirelessFlagCount = 4;

// The negative check comes first because the cast to an unsigned index would turn -1 into a huge
// position. The pointer stays owned by the list and dies with its entry.
template <typename List>
CMesura* atPosition(const List& list, int i)
{
    if (i < 0 || i >= static_cast<int>(list.size()))
        return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}

// Returns the first match, so with duplicate indexes the measure added earlier wins. Entries are
// used without a null check because append() never stores a null.
template <typename List>
CMesura* withIndex(const List& list, int index)
{
    for (const auto& m : list) {
        if (m->getIndex() == index)
            return m.get();
    }
    return nullptr;
}

// Returns the position of the new measure, which the matching position getter accepts, or -1 with
// the list unchanged for a null measure.
template <typename List>
int append(List& list, std::unique_ptr<CMesura> measure)
{
    if (!measure)
        return -1;
    list.push_back(std::move(measure));
    return static_cast<int>(list.size()) - 1;
}

// Computes every measure whatever the single results are; an empty list also gives true.
template <typename List>
bool computeAll(List& list)
{
    for (auto& m : list)
        m->compute();
    return true;
}

// An output or relay icon shows whether its point is on, once the panel
// reported the point.
void followOnOff(CMapElement& element, const CMesura* point)
{
    // An icon whose position has no point becomes unreported but keeps its last active flag. With
    // a point present, a value held from before is not shown as on until the point is received
    // again.
    const bool reported = point != nullptr && point->isReceived();
    element.setReported(reported);
    if (point != nullptr)
        element.setActive(reported && point->getValue() != 0.0f);
}

}  // namespace

CEstat::CEstat(int zoneCount)
    : constructedZoneCount_(zoneCount)
{
    // reset() sets the zone count to 0, so the real count has to be stored after it.
    reset();
    zoneCount_ = zoneCount;
}

CEstat::~CEstat() = default;

// Destroys the measures, so pointers obtained earlier from the getters or finders are invalid
// afterwards. The zone count stays 0 until setZoneCount() is called, and until then every zone
// getter answers false.
void CEstat::reset()
{
    analogs_.clear();
    supply_.reset();
    outputs_.clear();
    relays_.clear();
    wirelessDevices_.clear();
    zoneCount_ = 0;
    areaCount_ = 0;
    // Negative means no voltage is known yet; setVdd() refuses negative values, so only a reset
    // brings this state back.
    vdd_ = -1.0f;
    zones_.fill(0);
    areas_ = 0;
    panelStatus_ = 0;
    clock_.fill(0);
    clockReceived_ = false;
    statusReceived_ = false;
    wirelessReceived_ = false;
    eventPointer_ = 0;
    hasCoverage_ = false;
    coverageReceived_ = false;
    hasGeneral_ = true;
    hasOutputs_ = true;
    hasAnalog_ = true;
    hasWireless_ = true;
    hasPhoneTest_ = true;
    hasGraphicState_ = true;
    grafic_.clear();
}

void CEstat::clear()
{
    reset();
    coverageCode_.reset();
    // Has to follow reset(), which leaves the count at 0.
    zoneCount_ = constructedZoneCount_;
}

bool CEstat::setZoneCount(int zones)
{
    zoneCount_ = zones;
    return true;
}

bool CEstat::setAreaCount(int areas)
{
    if (areas < 0)
        return false;
    areaCount_ = areas;
    return true;
}

// Zones count from 0 here. Each bitmap takes two bytes, so zone 10 of Alarm is in byte 2 * 1 + 10
// / 8 = 3, at bit 10 % 8 = 2. The range check keeps the index within the eight bytes, the highest
// being 2 * 3 + 1 = 7.
bool CEstat::bitmapBit(Bitmap bitmap, int zone) const
{
    if (zone < 0 || zone >= BitmapZones)
        return false;
    return (zones_[static_cast<std::size_t>(2 * bitmap + zone / 8)] >> (zone % 8)) & 1;
}

// Adds the zone count limit for callers; negative zones are turned away by bitmapBit().
bool CEstat::zoneBit(Bitmap bitmap, int zone) const
{
    return zone < zoneCount_ && bitmapBit(bitmap, zone);
}

// The bit is stored even before a status block has arrived, but the icons show it only once the
// status counts as received. The next status block overwrites the whole byte, this bit included.
bool CEstat::setZoneBit(Bitmap bitmap, int zone)
{
    if (zone < 0 || zone >= zoneCount_ || zone >= BitmapZones)
        return false;
    zones_[static_cast<std::size_t>(2 * bitmap + zone / 8)] |= static_cast<std::uint8_t>(1u << (zone % 8));
    refreshMapElements();
    return true;
}

bool CEstat::isZoneDetected(int zone) const { return zoneBit(Detection, zone); }
bool CEstat::isZoneAlarm(int zone) const { return zoneBit(Alarm, zone); }
bool CEstat::isZoneBypassed(int zone) const { return zoneBit(Bypass, zone); }
bool CEstat::isZoneFailure(int zone) const { return zoneBit(Failure, zone); }
bool CEstat::setZoneDetected(int zone) { return setZoneBit(Detection, zone); }
bool CEstat::setZoneAlarm(int zone) { return setZoneBit(Alarm, zone); }
bool CEstat::setZoneBypassed(int zone) { return setZoneBit(Bypass, zone); }
bool CEstat::setZoneFailure(int zone) { return setZoneBit(Failure, zone); }

bool CEstat::setAreaState(std::uint8_t areas)
{
    areas_ = areas;
    return true;
}

bool CEstat::setPanelStatus(std::uint8_t status)
{
    panelStatus_ = status;
    return true;
}

// Bytes after the first ten are ignored. All bytes are stored before the flag is raised and the
// icons refreshed, so the icons never show a half-applied block.
bool CEstat::setStatusBytes(const std::uint8_t* block, std::size_t length)
{
    if (block == nullptr || length < StatusBlockSize)
        return false;
    for (std::size_t i = 0; i < StatusBlockSize; ++i) {
        int target = statusBlockTarget[i];
        if (target == AreasByte)
            areas_ = block[i];
        else if (target == PanelStatusByte)
            panelStatus_ = block[i];
        else
            zones_[static_cast<std::size_t>(target)] = block[i];
    }
    statusReceived_ = true;
    refreshMapElements();
    return true;
}

bool CEstat::setStatusReceived(bool received)
{
    statusReceived_ = received;
    refreshMapElements();
    return true;
}

bool CEstat::setDateTime(const std::uint8_t* reply, std::size_t length)
{
    if (reply == nullptr || length < ClockReplySize)
        return false;
    // Copies reply bytes 3 to 8; the length check above guarantees that the last one exists.
    for (std::size_t i = 0; i < clock_.size(); ++i)
        clock_[i] = reply[ClockOffset + i];
    clockReceived_ = true;
    return true;
}

// The clock bytes are printed as plain numbers with a two-digit year: day 7, month 3, year 24
// gives "07/03/24". Even three bytes of 255 need only 11 characters and the terminator, so the
// buffer is large enough.
std::string CEstat::getDateText() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", clock_[3], clock_[4], clock_[5]);
    return text;
}

std::string CEstat::getTimeText() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", clock_[0], clock_[1], clock_[2]);
    return text;
}

bool CEstat::setEventPointer(int slot)
{
    eventPointer_ = slot;
    return true;
}

bool CEstat::setVdd(float vdd)
{
    if (vdd < 0.0f)
        return false;
    vdd_ = vdd;
    return true;
}

// Replaces and destroys any earlier supply measure. Unlike the add methods it accepts null, which
// removes the supply and makes computeAnalogs() return false.
bool CEstat::setAcMeasure(std::unique_ptr<CMesura> measure)
{
    supply_ = std::move(measure);
    return true;
}

int CEstat::addAnalog(std::unique_ptr<CMesura> measure) { return append(analogs_, std::move(measure)); }
int CEstat::addOutput(std::unique_ptr<CMesura> measure) { return append(outputs_, std::move(measure)); }
int CEstat::addRelay(std::unique_ptr<CMesura> measure) { return append(relays_, std::move(measure)); }

int CEstat::getAnalogCount() const
{
    return static_cast<int>(analogs_.size()) + (supply_ ? 1 : 0);
}

// With three analog measures, positions 0 to 2 are those and 3 is the supply, or null without one.
// Adding another analog measure moves the supply to position 4, so its position should not be
// kept.
CMesura* CEstat::getAnalog(int i) const
{
    if (i == static_cast<int>(analogs_.size()))
        return supply_.get();
    return atPosition(analogs_, i);
}

CMesura* CEstat::getOutput(int i) const { return atPosition(outputs_, i); }
CMesura* CEstat::getRelay(int i) const { return atPosition(relays_, i); }

// An analog measure takes precedence over the supply when both have the same index.
CMesura* CEstat::findAnalog(int index) const
{
    if (CMesura* m = withIndex(analogs_, index))
        return m;
    if (supply_ && supply_->getIndex() == index)
        return supply_.get();
    return nullptr;
}

CMesura* CEstat::findOutput(int index) const { return withIndex(outputs_, index); }
CMesura* CEstat::findRelay(int index) const { return withIndex(relays_, index); }

// Needs setVdd() first, since the stored voltage is passed to every measure before it computes.
// After a failure the remaining measures are not touched and keep the inputs and results of an
// earlier run.
bool CEstat::computeAnalogs()
{
    if (!supply_)
        return false;
    // The line measures are read against the supply voltage just computed.
    supply_->setVdd(vdd_);
    supply_->compute();
    float supplyVoltage = supply_->getValue();
    for (auto& m : analogs_) {
        m->setVdd(vdd_);
        m->setSupply(supplyVoltage);
        if (!m->compute())
            return false;
    }
    return true;
}

bool CEstat::computeOutputs() { return computeAll(outputs_); }
bool CEstat::computeRelays() { return computeAll(relays_); }

bool CEstat::setWirelessCount(int devices)
{
    if (devices > MaxWirelessDevices)
        return false;
    // A negative count is treated as zero. Assigning rebuilds every record, so flags are lost even
    // when the count stays the same.
    wirelessDevices_.assign(static_cast<std::size_t>(devices > 0 ? devices : 0), {false, false, false, false});
    return true;
}

// The layout depends on the device count, so setWirelessCount() has to come first. With 10 devices
// each bitmap takes 2 bytes, and the low battery flag (2) of device 9 is at byte 2 * 2 + 9 / 8 =
// 5, bit 1.
bool CEstat::setWirelessFlags(const std::uint8_t* block, std::size_t length)
{
    if (block == nullptr)
        return false;
    // The panel rounds each bitmap up to whole bytes.
    std::size_t n = wirelessDevices_.size();
    std::size_t bitmapBytes = (n + 7) / 8;
    for (std::size_t d = 0; d < n; ++d) {
        for (int f = 0; f < WirelessFlagCount; ++f) {
            std::size_t at = static_cast<std::size_t>(f) * bitmapBytes + d / 8;
            // A short block may end inside a bitmap, so the length is checked for each flag and
            // not once for the whole block.
            if (at < length)
                wirelessDevices_[d][static_cast<std::size_t>(f)] = (block[at] >> (d % 8)) & 1;
        }
    }
    wirelessReceived_ = true;
    return true;
}

bool CEstat::wirelessFlag(int device, WirelessFlag flag) const
{
    if (device < 0 || device >= getWirelessCount())
        return false;
    return wirelessDevices_[static_cast<std::size_t>(device)][flag];
}

bool CEstat::isWirelessEnabled(int device) const { return wirelessFlag(device, Enabled); }
bool CEstat::isWirelessTestFailed(int device) const { return wirelessFlag(device, TestFailed); }
bool CEstat::isWirelessLowBattery(int device) const { return wirelessFlag(device, LowBattery); }
bool CEstat::isWirelessFailure(int device) const { return wirelessFlag(device, DeviceFailure); }

bool CEstat::setCoverage(bool on)
{
    hasCoverage_ = on;
    return true;
}

int CEstat::getCoverageLevel()
{
    // The level is the third panel byte of the coverage code; a code too
    // short to have one reports no coverage rather than stale bytes.
    constexpr int LevelByte = 2;
    // Keeps the read of byte 2 inside the code's bytes: at least three are needed.
    if (!hasCoverage_ || coverageCode_.updateSize() <= LevelByte)
        return 0;
    const std::uint8_t* bytes = coverageCode_.valueToBytes();
    if (bytes == nullptr)
        return 0;
    return bytes[LevelByte];
}

bool CEstat::setCoverageReceived(bool received)
{
    coverageReceived_ = received;
    return true;
}

// Measures carry their own received flags, so these are cleared one by one. The icons are
// refreshed last because they read all the flags cleared before.
void CEstat::forgetReported()
{
    coverageReceived_ = false;
    clockReceived_ = false;
    statusReceived_ = false;
    wirelessReceived_ = false;
    // The lists are visited through pointers, since vectors of unique_ptr cannot be copied into
    // the braced list.
    for (auto* points : {&analogs_, &outputs_, &relays_})
        for (auto& point : *points)
            point->forgetReceived();
    if (supply_)
        supply_->forgetReceived();
    refreshMapElements();
}

// Returns -1 for unknown so that a true level of 0 can be told apart from no report. A byte of 100
// is passed on, 101 gives -1.
int CEstat::getReportedCoverageLevel()
{
    constexpr int FullLevel = 100;
    if (!hasCoverage_ || !coverageReceived_)
        return -1;
    const int level = getCoverageLevel();
    return level <= FullLevel ? level : -1;
}

// These switches only record what is supported; turning one off leaves the measures and states
// already held as they are.
bool CEstat::setGeneral(bool on) { hasGeneral_ = on; return true; }
bool CEstat::setOutputs(bool on) { hasOutputs_ = on; return true; }
bool CEstat::setAnalog(bool on) { hasAnalog_ = on; return true; }
bool CEstat::setWireless(bool on) { hasWireless_ = on; return true; }
bool CEstat::setPhoneTest(bool on) { hasPhoneTest_ = on; return true; }
bool CEstat::setGraphicState(bool on) { hasGraphicState_ = on; return true; }

// An element follows one source: its zone if set, else its output, else its relay, with -1 meaning
// not set. Outputs and relays are looked up by list position, not by measure index. Zones are read
// with bitmapBit(), so an icon can show a zone beyond the zone count.
void CEstat::refreshMapElements()
{
    for (int i = 0; i < grafic_.getElementCount(); ++i) {
        CMapElement& element = *grafic_.getElement(i);
        int zone = element.getZone();
        if (zone != -1) {
            // Zones past the bitmaps have no state to show.
            element.setReported(statusReceived_);
            element.setDetecting(statusReceived_ && bitmapBit(Detection, zone));
            element.setAlarm(statusReceived_ && bitmapBit(Alarm, zone));
            element.setBypassed(statusReceived_ && bitmapBit(Bypass, zone));
            element.setFailure(statusReceived_ && bitmapBit(Failure, zone));
        } else if (element.getOutput() != -1) {
            followOnOff(element, getOutput(element.getOutput()));
        } else if (element.getRelay() != -1) {
            followOnOff(element, getRelay(element.getRelay()));
        }
    }
}
