/*
 * Seals and checks the CRC at the end of a panel frame and answers small questions about its
 * command, start and destination bytes. sealCrc and crcMatches both run crc16 over the bytes
 * before the last two, so they agree on coverage and byte order. Nothing is kept between calls
 * except the lookup table, which is built once on first use.
 */
#include "link/Frame.h"

#include "link/ProtocolCodes.h"

#include <array>

namespace {

std::array<uint16_t, 256> makeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
        table[i] = crc;
    }
    return table;
}

}  // namespace

namespace Frame {

uint16_t crc16(const unsigned char* data, int count)
{
    static const std::array<uint16_t, 256> table = makeCrcTable();
    uint16_t crc = 0;
    for (int i = 0; i < count; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

int parameterCount(unsigned char command)
{
    // The upper four bits of a command hold its count, 0x52 giving 5. They reach only 15, so the
    // 18 of FlashData needs its own case.
    if (command == CommandCode::FlashData)
        return 18;
    return command >> 4;
}

void sealCrc(unsigned char* frame, int length)
{
    if (length < 2)
        return;
    uint16_t crc = crc16(frame, length - 2);
    frame[length - 2] = static_cast<unsigned char>(crc >> 8);
    frame[length - 1] = static_cast<unsigned char>(crc & 0xFF);
}

bool crcMatches(const unsigned char* frame, int length)
{
    if (length < 2)
        return false;
    uint16_t crc = crc16(frame, length - 2);
    return frame[length - 2] == static_cast<unsigned char>(crc >> 8) &&
           frame[length - 1] == static_cast<unsigned char>(crc & 0xFF);
}

bool isAckOrNak(unsigned char start)
{
    return start == FrameStart::Ack || start == FrameStart::Nak;
}

bool isBroadcast(unsigned char destination)
{
    return (destination & StationAddress::Broadcast) != 0;
}

bool isDataStart(unsigned char start)
{
    return start == FrameStart::Fresh || start == FrameStart::Repeat;
}

}  // namespace Frame
