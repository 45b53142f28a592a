#pragma once
// Every XML file of the program is read as one text: its lines joined without
// their line ends (LF, or CR LF from files edited on other systems).

#include "platform/RegularFile.h"

#include <cstdint>
#include <string>

// The file joined into text when it holds at most maxBytes (see
// readRegularFile); text is empty otherwise.
WholeFile readJoinedLines(const std::string& path, std::string& text, uint64_t maxBytes);
