#pragma once
// A frame written in a test without its CRC, sealed as it goes on the wire.

#include "link/Frame.h"

#include <vector>

inline std::vector<unsigned char> sealedFrame(std::vector<unsigned char> head)
{
    head.resize(head.size() + 2);
    Frame::sealCrc(head.data(), static_cast<int>(head.size()));
    return head;
}
