#pragma once
// Requests to the simulated panel as the program frames them.

#include "link/ProtocolCodes.h"
#include "tests/link/SealedFrame.h"

#include <vector>

// A request from the program at station 0x13: fresh start, sequence bit 0.
// Without the source flag, the reply alone answers it.
inline std::vector<unsigned char> request(unsigned char to, unsigned char command,
                                          std::vector<unsigned char> parameters, bool sourceFlag = true)
{
    std::vector<unsigned char> head = {FrameStart::Fresh, to, static_cast<unsigned char>(0x13 | (sourceFlag ? 0x80 : 0)),
                                       command};
    head.insert(head.end(), parameters.begin(), parameters.end());
    return sealedFrame(head);
}

// A read of up to eight bytes of the station's EEPROM.
inline std::vector<unsigned char> readEepromRequest(unsigned char to, int address, int count, bool sourceFlag = true)
{
    return request(to, CommandCode::Read,
                   {static_cast<unsigned char>(ReadMemory::Eeprom | (address >> 8)),
                    static_cast<unsigned char>(address & 0xFF), 0, static_cast<unsigned char>(count), 0},
                   sourceFlag);
}

// The program's repeat of a request: start byte 0x02, the CRC sealed again.
inline std::vector<unsigned char> repeatOf(std::vector<unsigned char> frame)
{
    frame[0] = FrameStart::Repeat;
    Frame::sealCrc(frame.data(), static_cast<int>(frame.size()));
    return frame;
}
