#pragma once
// The files the program reads are regular files and nothing else. A FIFO
// would hold the program in open() until some other program wrote to it,
// and a device may never end; both are refused like a file that does not
// open, without waiting on them.
//
// A file read whole is read only up to a size far above any real one of its
// kind: a larger one (a wrong file chosen, a damaged disk) would take the
// program's memory, or end it, before a byte of it was of use. It is refused
// from its size, before anything is read.
//
// Installations and config.xml hold kilobytes, models a few megabytes, map
// images and icons less, and a flash file fills at most the panel's flash of
// one megabyte: 64 MB is far above all of them. It also keeps every position
// in an XML text within the int the reader counts in.

#include <cstdint>
#include <cstdio>
#include <string>

constexpr uint64_t MaxWholeFileBytes = 64 * 1024 * 1024;
static_assert(MaxWholeFileBytes < INT32_MAX);

// The file a program path names, open for reading as bytes; null when it
// does not open or is no regular file.
std::FILE* openRegularFile(const std::string& path);

// How reading a whole file ended.
enum class WholeFile {
    Read,
    NotOpened, // missing, not readable, or no regular file
    TooLarge,  // more than the bytes allowed, refused unread
    Failed,    // an error while reading
};

// The whole of such a file when it holds at most maxBytes; bytes is empty
// otherwise. A file that grows past maxBytes while it is read is refused
// too.
WholeFile readRegularFile(const std::string& path, std::string& bytes, uint64_t maxBytes);

inline constexpr const char* ReadFailedText = "I couldn't open file for read: \n";

// What the installer is told of a file read whole that was not: the usual
// read failure and the path, and for a file refused for its size, the
// reason on a line of its own.
std::string readFailedText(const std::string& path, WholeFile outcome, uint64_t maxBytes);

// That reason alone.
std::string tooLargeText(uint64_t maxBytes);

// A descriptor the caller opened with O_NONBLOCK, checked the same way: true
// when it is a regular file, now blocking as usual; otherwise it is closed.
bool keepIfRegular(int fd);
