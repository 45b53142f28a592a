// The request builders of the panel protocol: each writes one whole frame
// into the transmit buffer, ready for send().

#include "link/CProtocol.h"

#include "link/CLink.h"
#include "link/ProtocolCodes.h"
#include "model/Helpers.h"

#include <algorithm>
#include <cstdint>

namespace {

// The panel needs a breath between two reads; longer over a data call.
constexpr int ReadPauseLocal = 25;
constexpr int ReadPauseCsd = 500;
// Used for a link that is neither Local nor CSD, and also when no link is set.
constexpr int ReadPauseOther = 350;
constexpr int SetDateTimePause = 100;

constexpr int WriteDataBytes = 8;
constexpr int FlashDataBytes = 16;
constexpr int FlashBlockBytes = 16;


// Saturates instead of wrapping: 300 becomes 255, where a plain cast would give 44, and -1 becomes
// 0.
unsigned char clampByte(int64_t value)
{
    return static_cast<unsigned char>(std::clamp<int64_t>(value, 0, 255));
}

}  // namespace

// Only the last two characters count, so "0012" gives 0x12, "5" gives 5 and an empty text gives 0.
unsigned char CProtocol::addressFromText(const std::string& text)
{
    if (text.empty())
        return 0;
    if (text.size() == 1)
        return static_cast<unsigned char>(hexDigitValue(text[0]));
    return static_cast<unsigned char>(hexDigitValue(text[text.size() - 2]) * 16 +
                                      hexDigitValue(text[text.size() - 1]));
}

// Pads the caller's own string in place, "1F" becoming "001F"; four or more characters stay as
// they are.
void CProtocol::padAddress(std::string& address)
{
    if (address.size() < 4)
        address.insert(0, 4 - address.size(), '0');
}

// Splits the first four characters after padding, so "1F" yields high 0x00 and low 0x1F. Because
// the string is padded in place, callers need a modifiable one, not a literal.
void CProtocol::addressBytes(std::string& address, unsigned char& high, unsigned char& low)
{
    padAddress(address);
    high = static_cast<unsigned char>(hexDigitValue(address[0]) * 16 + hexDigitValue(address[1]));
    low = static_cast<unsigned char>(hexDigitValue(address[2]) * 16 + hexDigitValue(address[3]));
}

bool CProtocol::isLocalLink() const
{
    return link_ && link_->getType() == ConnectionType::Local;
}

// Start byte, destination with the sequence bit, source with or without the
// flag, command. A request for one station never goes out under a byte that
// names no station: bit 6 would make it a broadcast that every device on the
// bus carries out, bit 7 would be taken for the sequence bit of a frame to
// the station below. Such a frame is not finished.
void CProtocol::beginFrame(unsigned char destination, unsigned char command, bool sourceFlag)
{
    destination_ = destination;
    // Length 0 marks the frame as unfinished: a builder that returns before finishFrame leaves no
    // stale length from the previous request.
    transmitLength_ = 0;
    transmit_.fill(0);
    // Remembered for finishFrame, which then refuses to seal the frame. The header bytes are still
    // written, so the builders can carry on without a check of their own.
    noStation_ = destination > LastBusAddress;
    if (noStation_) {
        lastError_ = std::string("Not valid bus address: ") + hexDigit(destination >> 4) +
                     hexDigit(destination & 0x0F) + " names no station";
    }
    transmit_[0] = FrameStart::Fresh;
    transmit_[1] = static_cast<unsigned char>(destination | (sequenceBit_ ? StationAddress::SequenceBit : 0));
    transmit_[2] = static_cast<unsigned char>(ownAddress_ | (sourceFlag ? StationAddress::SourceFlag : 0));
    transmit_[3] = command;
}

// A frame to every device carries neither the sequence bit nor the source
// flag.
void CProtocol::beginBroadcastFrame(unsigned char command)
{
    destination_ = StationAddress::Broadcast;
    transmitLength_ = 0;
    transmit_.fill(0);
    // Cleared because an earlier beginFrame may have left it set, and finishFrame would then
    // refuse this broadcast.
    noStation_ = false;
    transmit_[0] = FrameStart::Fresh;
    transmit_[1] = StationAddress::Broadcast;
    transmit_[2] = ownAddress_;
    transmit_[3] = command;
}

// Flash frames carry their block address low byte first.
void CProtocol::beginFlashFrame(const std::string& destination, std::string& address, unsigned char command)
{
    // Block address "1F40" goes out as 0x40 in byte 4 and 0x1F in byte 5, the reverse of the
    // memory read and write frames.
    unsigned char high = 0;
    unsigned char low = 0;
    addressBytes(address, high, low);
    beginFrame(addressFromText(destination), command, true);
    transmit_[4] = low;
    transmit_[5] = high;
}

// The length includes four header bytes and two CRC bytes, so an 11-byte frame carries five
// parameters. Must come last: a byte changed afterwards would no longer match the CRC.
bool CProtocol::finishFrame(int length)
{
    if (noStation_)
        return false;
    Frame::sealCrc(transmit_.data(), length);
    transmitLength_ = length;
    return true;
}

// Alters a frame that may already be sealed, so the CRC, which covers the source byte, has to be
// computed again. An unfinished frame, with length 0, has no CRC to renew.
void CProtocol::clearSourceFlag()
{
    transmit_[2] &= StationAddress::Mask;
    if (transmitLength_ > 0)
        Frame::sealCrc(transmit_.data(), transmitLength_);
}

// ------------------------------------------------------------------- reads

bool CProtocol::buildReadFrame(unsigned char destination, unsigned char addressHigh, unsigned char addressLow,
                               bool ram, int count, int offset)
{
    if (isLocalLink())
        sleep(ReadPauseLocal);
    else if (link_ && link_->getType() == ConnectionType::CSD)
        sleep(ReadPauseCsd);
    else
        sleep(ReadPauseOther);

    // Begun before the count is checked, so that a refused count leaves transmitLength_ at 0
    // instead of the length of the previous frame.
    beginFrame(destination, CommandCode::Read, false);
    if (count < 1)
        return false;
    transmit_[4] = static_cast<unsigned char>((ram ? ReadMemory::Ram : ReadMemory::Eeprom) | addressHigh);
    transmit_[5] = addressLow;
    transmit_[6] = 0xFF;
    transmit_[7] = clampByte(count);
    transmit_[8] = static_cast<unsigned char>(offset);
    return finishFrame(11);
}

bool CProtocol::buildRead(const std::string& destination, std::string& address, bool ram, int count)
{
    return buildReadOffset(destination, address, ram, count, 0);
}

bool CProtocol::buildReadOffset(const std::string& destination, std::string& address, bool ram, int count,
                                int offset)
{
    unsigned char high = 0;
    unsigned char low = 0;
    addressBytes(address, high, low);
    return buildReadFrame(addressFromText(destination), high, low, ram, count, offset);
}

bool CProtocol::buildFixedRamRead(const std::string& destination, int address, int count, int offset)
{
    return buildReadFrame(addressFromText(destination), static_cast<unsigned char>(address >> 8),
                          static_cast<unsigned char>(address & 0xFF), true, count, offset);
}

bool CProtocol::buildReadWirelessState(const std::string& destination, int count)
{
    // Asks for half the count: 16 requests 8 bytes. A count of 1 halves to 0, which buildReadFrame
    // refuses.
    return buildFixedRamRead(destination, RamAddress::Wireless, count / 2, 0);
}

bool CProtocol::buildReadRelayStates(const std::string& destination, int count)
{
    return buildFixedRamRead(destination, RamAddress::Relays, count, 0);
}

bool CProtocol::buildReadOutputStates(const std::string& destination, int count)
{
    return buildFixedRamRead(destination, RamAddress::Outputs, count, 0);
}

bool CProtocol::buildReadAnalogMeasures(const std::string& destination, int count)
{
    return buildFixedRamRead(destination, RamAddress::Analog, count, 0);
}

bool CProtocol::buildReadEventPointer(const std::string& destination)
{
    return buildFixedRamRead(destination, RamAddress::EventPointer, RamAddress::EventPointerCount, RamAddress::EventPointerOffset);
}

bool CProtocol::buildReadDateTime(const std::string& destination)
{
    return buildFixedRamRead(destination, RamAddress::DateTime, RamAddress::DateTimeCount, 0);
}

// Turns an item range into either a byte read of EEPROM or a block read of flash. With base
// "0100", index 3, size 32 and count 2, the start is 96 and the length 64: byte addressing reads
// 64 bytes from 0x0160, block addressing reads 4 blocks from 0x0106.
bool CProtocol::buildBlockRead(const std::string& destination, std::string& baseAddress, bool byteAddressed,
                               int itemIndex, int itemSize, int itemCount)
{
    unsigned char high = 0;
    unsigned char low = 0;
    addressBytes(baseAddress, high, low);
    int64_t base = high * 256 + low;
    // Multiplied in 64 bits, since index times size could overflow an int.
    int64_t start = static_cast<int64_t>(itemIndex) * itemSize;
    int64_t bytes = static_cast<int64_t>(itemSize) * itemCount;
    if (byteAddressed) {
        int64_t address = (base + start) & 0xFFFF;
        // The length is clamped before narrowing to int, so a huge one cannot turn into a small
        // one. The lower bound of -1 keeps an empty or negative length below 1, which
        // buildReadFrame refuses.
        return buildReadFrame(addressFromText(destination), static_cast<unsigned char>(address >> 8),
                              static_cast<unsigned char>(address & 0xFF), false,
                              static_cast<int>(std::clamp<int64_t>(bytes, -1, 255)), 0);
    }
    // Here the base counts 16-byte blocks, not bytes, so the byte start is divided down before it
    // is added, and the sum wraps at 16 bits.
    int64_t block = (base + start / FlashBlockBytes) & 0xFFFF;
    std::string blockText = intToHexString(static_cast<int32_t>(block));
    // Rounds the length up to whole blocks: 20 bytes give 35 / 16 = 2.
    return buildReadFlash(destination, blockText, static_cast<int>(
                              std::clamp<int64_t>((bytes + FlashBlockBytes - 1) / FlashBlockBytes, 0, 255)));
}

bool CProtocol::buildReadFlash(const std::string& destination, std::string& address, int blockCount)
{
    beginFlashFrame(destination, address, CommandCode::ReadFlash);
    transmit_[6] = clampByte(blockCount);
    transmit_[7] = 0;
    return finishFrame(10);
}

// ------------------------------------------------------------------ writes

bool CProtocol::buildWrite(const std::string& destination, std::string& address, bool ram,
                           const unsigned char* data, int count, int offset)
{
    unsigned char high = 0;
    unsigned char low = 0;
    addressBytes(address, high, low);
    beginFrame(addressFromText(destination), ram ? CommandCode::DataRam : CommandCode::DataEeprom, true);
    if (count < 1 || !data)
        return false;
    // Bytes past the eighth are left out without an error, so a longer write has to be split by
    // the caller.
    count = std::min(count, WriteDataBytes);
    if (offset < 0 || offset > 255)
        offset = 0;
    // The count field is three bits wide: 8 goes out as 0.
    unsigned char countBits = static_cast<unsigned char>((count % 8) << 5);
    // Three bytes give count bits 0x60. They take the top three bits of byte 4, which leaves five
    // for the address, so it has to stay below 0x2000.
    if (ram) {
        transmit_[4] = static_cast<unsigned char>(countBits | high);
        transmit_[5] = low;
        transmit_[6] = static_cast<unsigned char>(offset);
    } else {
        // EEPROM takes the address itself: the offset is added with carry, so
        // a block that crosses a 256-byte boundary goes on into the next page.
        int target = (high * 256 + low + offset) & 0xFFFF;
        // Address 0x01F8 with offset 0x10 becomes 0x0208, so 0x02 joins the count bits here and
        // 0x08 follows.
        transmit_[4] = static_cast<unsigned char>(countBits | (target >> 8));
        transmit_[5] = static_cast<unsigned char>(target & 0xFF);
        transmit_[6] = 0;
    }
    std::copy(data, data + count, transmit_.begin() + 7);
    return finishFrame(17);
}

bool CProtocol::buildSetDateTime(const std::string& destination, const unsigned char* clock)
{
    sleep(SetDateTimePause);
    std::string address = intToHexString(RamAddress::DateTime);
    // The clock array must supply as many bytes as DateTimeCount, up to the eight that one frame
    // holds; buildWrite refuses null.
    return buildWrite(destination, address, true, clock, RamAddress::DateTimeCount, 0);
}

bool CProtocol::buildFlashWrite(const std::string& destination, std::string& address, const unsigned char* data,
                                int count)
{
    beginFlashFrame(destination, address, CommandCode::FlashData);
    // Copying at most 16 bytes fills 6 to 21 and keeps clear of the CRC at 22 and 23. Shorter data
    // is followed by zeros, and with no data all sixteen go out as zero.
    if (data && count > 0)
        std::copy(data, data + std::min(count, FlashDataBytes), transmit_.begin() + 6);
    return finishFrame(24);
}

bool CProtocol::buildEraseFlashAddress(const std::string& destination, std::string& address)
{
    beginFlashFrame(destination, address, CommandCode::EraseFlashAddress);
    return finishFrame(8);
}

bool CProtocol::buildEraseFlashPage(const std::string& destination, int page)
{
    beginFrame(addressFromText(destination), CommandCode::EraseFlashPage, true);
    transmit_[4] = clampByte(page);
    transmit_[5] = 0;
    return finishFrame(8);
}

// ------------------------------------------------ login, control and tests

bool CProtocol::buildLogin(const std::string& destination, const std::string& installerCode, bool callback)
{
    beginFrame(addressFromText(destination), CommandCode::Login, false);
    // Exactly four digits are needed because they are packed two to a byte: "1234" goes out as
    // 0x12, 0x34.
    if (installerCode.size() != 4) {
        lastError_ = "Bad installer code " + installerCode;
        return false;
    }
    transmit_[4] = callback ? 1 : 0;
    transmit_[5] = static_cast<unsigned char>(hexDigitValue(installerCode[0]) * 16 + hexDigitValue(installerCode[1]));
    transmit_[6] = static_cast<unsigned char>(hexDigitValue(installerCode[2]) * 16 + hexDigitValue(installerCode[3]));
    transmit_[7] = 0;
    return finishFrame(10);
}

bool CProtocol::buildResolveAddress(const std::string& destination, std::string& keypadAddress, bool userCode)
{
    unsigned char high = 0;
    unsigned char low = 0;
    addressBytes(keypadAddress, high, low);
    beginFrame(addressFromText(destination), CommandCode::ResolveAddress, true);
    // The code kind rides on bit 4 of the high address byte: 0x01 becomes 0x11 for a user code.
    // The bit can only tell the two kinds apart if the address leaves it clear.
    transmit_[4] = static_cast<unsigned char>(high | (userCode ? 0x10 : 0));
    transmit_[5] = low;
    return finishFrame(8);
}

bool CProtocol::buildApply(const std::string& destination, bool broadcast)
{
    return buildControl(destination, ControlCode::Apply, broadcast);
}

bool CProtocol::buildControl(const std::string& destination, unsigned char controlCode, bool broadcast)
{
    // destination_ is assigned after the frame is begun because beginBroadcastFrame sets it to the
    // broadcast address; set earlier, the station would be lost.
    if (broadcast)
        beginBroadcastFrame(CommandCode::Control);
    else
        beginFrame(addressFromText(destination), CommandCode::Control, true);
    // The acknowledgement is still expected from the station named.
    destination_ = addressFromText(destination);
    transmit_[4] = controlCode;
    return finishFrame(7);
}

bool CProtocol::buildEndSession(const std::string& destination)
{
    return buildControl(destination, ControlCode::EndSession, true);
}

bool CProtocol::buildPhoneTest(const std::string& destination)
{
    beginFrame(addressFromText(destination), CommandCode::PhoneTest, true);
    transmit_[4] = 0xD2;
    transmit_[5] = 0xFF;
    transmit_[6] = 0x00;
    transmit_[7] = 0x00;
    return finishFrame(10);
}

// ---------------------------------------------------------- remote commands

bool CProtocol::buildRemote(const std::string& destination, unsigned char code, unsigned char value,
                            unsigned char group, bool localRule)
{
    // On the local bus the panel takes arm, disarm and bypass marked with
    // bit 7 and without source flag.
    bool local = localRule && isLocalLink();
    // A state request goes without the source flag on every link; the other codes lose it only
    // under the local rule.
    bool sourceFlag = code != RemoteCode::StateRequest && !local;
    beginFrame(addressFromText(destination), CommandCode::RemoteCommand, sourceFlag);
    if (code == RemoteCode::ZoneBypass) {
        transmit_[4] = static_cast<unsigned char>(code | (local ? RemoteCode::LocalBus : 0));
        // Bypass puts the group ahead of the mask; the other codes have their value in this place
        // and leave byte 6 at zero.
        transmit_[5] = group;
        transmit_[6] = value;
    } else {
        transmit_[4] = static_cast<unsigned char>(code | (local ? RemoteCode::LocalBus : 0));
        transmit_[5] = value;
    }
    return finishFrame(11);
}

bool CProtocol::buildZoneBypass(const std::string& destination, unsigned char zoneMask, bool firstGroup)
{
    // The mask has only eight bits, so the group byte tells which set of zones it refers to.
    return buildRemote(destination, RemoteCode::ZoneBypass, zoneMask,
                       firstGroup ? RemoteCode::ZonesLow : RemoteCode::ZonesHigh, true);
}

bool CProtocol::buildArm(const std::string& destination, unsigned char areaMask)
{
    return buildRemote(destination, RemoteCode::Arm, areaMask, 0, true);
}

bool CProtocol::buildDisarm(const std::string& destination, unsigned char areaMask)
{
    return buildRemote(destination, RemoteCode::Disarm, areaMask, 0, true);
}

bool CProtocol::buildOutputEnable(const std::string& destination, int index)
{
    // Passes false for the local rule, so this frame has the same form on each kind of link. The
    // value is an index, not a mask as in buildArm.
    return buildRemote(destination, RemoteCode::OutputEnable, static_cast<unsigned char>(index), 0, false);
}

bool CProtocol::buildOutputDisable(const std::string& destination, int index)
{
    return buildRemote(destination, RemoteCode::OutputDisable, static_cast<unsigned char>(index), 0, false);
}

bool CProtocol::buildRelayEnable(const std::string& destination, int index)
{
    return buildRemote(destination, RemoteCode::RelayEnable, static_cast<unsigned char>(index), 0, false);
}

bool CProtocol::buildRelayDisable(const std::string& destination, int index)
{
    return buildRemote(destination, RemoteCode::RelayDisable, static_cast<unsigned char>(index), 0, false);
}

bool CProtocol::buildStateRequest(const std::string& destination)
{
    // Carries no value: byte 5 stays 0, and buildRemote drops the source flag for this code.
    return buildRemote(destination, RemoteCode::StateRequest, 0, 0, false);
}
