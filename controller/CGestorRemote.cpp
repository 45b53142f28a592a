// Remote commands to the panel: zone bypass, arming, outputs and relays, the
// phone test and the panel clock.

#include "controller/CGestor.h"

namespace {
const char* const NotImplementedText = "Not implemented";
}

bool CGestor::toggleZoneBypass(const std::vector<unsigned char>&, int)
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::armAreas(unsigned char, bool)
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::setOutput(int, bool)
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::setRelay(int, bool)
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::sendPhoneTest()
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::setDateTime(const unsigned char*)
{
    lastError = NotImplementedText;
    return false;
}
