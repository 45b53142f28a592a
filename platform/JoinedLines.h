#pragma once
// Every XML file of the program is read as one text: its lines joined without
// their line ends (LF, or CR LF from files edited on other systems).

#include <string>

bool readJoinedLines(const std::string& path, std::string& text);
