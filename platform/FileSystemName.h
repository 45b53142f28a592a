#pragma once
// Paths inside the program, and in the installation file, are Windows-1252
// text; the file system names its files in UTF-8. Whatever hands a path to
// the file system converts it here first, and a name taken from the file
// system (a folder listing, the program's own folder) comes back through
// here, so that a folder named with an accented letter is the same folder on
// both sides.

#include <cstdio>
#include <string>

// Every Windows-1252 text has a UTF-8 spelling.
std::string toFileSystemName(const std::string& path);

// False when the name is not UTF-8 or holds a character Windows-1252 cannot:
// the program could not name that file again. path then holds the name with
// '?' in place of each such character, to show in a message.
bool fromFileSystemName(const std::string& name, std::string& path);

// std::fopen of the file a program path names.
std::FILE* openFile(const std::string& path, const char* mode);
