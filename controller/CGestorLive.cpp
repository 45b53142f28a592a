// Reading the live state of a component: status block, clock, event pointer,
// coverage, outputs, relays, analog measures and wireless devices.

#include "controller/CGestor.h"

namespace {
const char* const NotImplementedText = "Not implemented";
}

bool CGestor::readState(bool)
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::receiveOutputStates()
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::receiveRelayStates()
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::receiveAnalogMeasures()
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::receiveWirelessState()
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::receiveStateItem(TreeItemId)
{
    lastError = NotImplementedText;
    return false;
}
