#pragma once
// Names outside ASCII as the program keeps them (Windows-1252) and as the
// file system names them (UTF-8).

#include <string>

// "wéb"
inline const std::string Web1252 = "w\xe9" "b";
inline const std::string WebUtf8 = "w\xc3\xa9" "b";
// "Késtrin"
inline const std::string Kestrin1252 = "K\xe9strin";
inline const std::string KestrinUtf8 = "K\xc3\xa9strin";
