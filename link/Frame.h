#pragma once
// Wire layout of one panel frame. A data frame is start, destination,
// source, command, N parameter bytes and a CRC-16/XMODEM stored high byte
// first; an ACK or NAK is start, destination, source and the CRC.

#include <cstdint>

namespace Frame {

constexpr int MaxLength = 24;      // 6 + 18 parameter bytes
constexpr int BufferSize = 128;    // transmit, reply and receive buffers
constexpr int AckLength = 5;
constexpr int HeaderLength = 4;    // start, destination, source, command
constexpr int CommandIndex = 3;    // the command byte of a data frame
constexpr int MemoryReplyData = 8; // data bytes a memory reply carries at most

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final
// XOR ("123456789" gives 0x31C3).
uint16_t crc16(const unsigned char* data, int count);

// Number of parameter bytes announced by a command byte.
int parameterCount(unsigned char command);

// Writes the CRC of bytes 0..length-3 into the last two bytes.
void sealCrc(unsigned char* frame, int length);
// True when the last two bytes hold the CRC of the bytes before them.
bool crcMatches(const unsigned char* frame, int length);

bool isAckOrNak(unsigned char start);
// Any destination byte with bit 6 set goes to every station.
bool isBroadcast(unsigned char destination);
bool isDataStart(unsigned char start);

}  // namespace Frame
