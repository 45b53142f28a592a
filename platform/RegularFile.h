#pragma once
// The files the program reads are regular files and nothing else. A FIFO
// would hold the program in open() until some other program wrote to it,
// and a device may never end; both are refused like a file that does not
// open, without waiting on them.

#include <cstdio>
#include <string>

// The file a program path names, open for reading as bytes; null when it
// does not open or is no regular file.
std::FILE* openRegularFile(const std::string& path);

// The whole of such a file.
bool readRegularFile(const std::string& path, std::string& bytes);

// A descriptor the caller opened with O_NONBLOCK, checked the same way: true
// when it is a regular file, now blocking as usual; otherwise it is closed.
bool keepIfRegular(int fd);
