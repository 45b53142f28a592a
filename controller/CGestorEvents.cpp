// Downloading the panel's event memory into the component's event list.

#include "controller/CGestor.h"

#include "controller/COperationFrame.h"

namespace {
const char* const NotImplementedText = "Not implemented";
}

bool CGestor::receiveEvents()
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::receiveEventsItem(TreeItemId, COperationFrame&)
{
    lastError = NotImplementedText;
    return false;
}
