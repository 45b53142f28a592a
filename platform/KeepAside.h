#pragma once
// A file the program cannot use is kept beside it for a look, under a name of
// its own: FILE.bad, or FILE.bad.2, FILE.bad.3 and on when that name is taken.
// Whatever already stands at such a name (a file kept before, which may hold
// the only copy of someone's settings; a link; a folder) is left as it is:
// never replaced, never written through.
//
// Paths are file-system names.

#include <string>

namespace KeepAside {

constexpr const char* Suffix = ".bad";

// Moves the file to the first free name. A link is moved itself: what it
// names, wherever that is, stays untouched. keptAs names it; false, with the
// reason in error, when it could not be moved.
bool move(const std::string& path, std::string& keptAs, std::string& error);

// Keeps a copy of the file's bytes under the first free name, the file
// itself staying where it is. A file kept before with the same bytes is not
// copied again: keptAs then names that one.
bool copy(const std::string& path, std::string& keptAs, std::string& error);

}  // namespace KeepAside
