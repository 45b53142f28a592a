// Flash tables and files: erase, write in 16-byte blocks, read and verify.

#include "controller/CGestor.h"

namespace {
const char* const NotImplementedText = "Not implemented";
}

bool CGestor::sendFlashGroup(CFlashGrup*)
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::sendFlashFile(CFlashGrup*, CFitxer*)
{
    lastError = NotImplementedText;
    return false;
}

bool CGestor::receiveFlashTable(CFlashGrup*, bool)
{
    lastError = NotImplementedText;
    return false;
}
