#pragma once
// Listing of the files of one folder whose names match a wildcard pattern,
// as the model catalogue needs it. Names come back without their folder and
// sorted, so every caller sees one stable order.

#include <string>
#include <string_view>
#include <vector>

// '*' matches any run of characters (the empty run included), '?' any one
// character; every other character matches itself, letter case counting.
bool matchesPattern(std::string_view name, std::string_view pattern);

// Names of the regular files (or links to them) directly in the folder that
// match the pattern, byte-wise sorted. Folder and names are Windows-1252 text,
// as the program keeps paths; a name with a character that text cannot hold
// is left out. A folder that does not exist or cannot be read gives an empty
// list.
std::vector<std::string> listDirectory(const std::string& folder, std::string_view pattern);
