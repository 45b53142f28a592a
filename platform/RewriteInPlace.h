#pragma once
// Rewriting a file where it stands, for the one case where nothing can be
// written beside it first: a folder that refuses new files but holds a file
// that may be written (a program folder installed read-only with a writable
// config.xml, a shared site folder). Such a rewrite cannot be atomic; it is
// ordered so that a write that fails leaves the old contents in the file.

#include <string>

// fd is the file, open for reading and writing; its old contents are read
// first. The part of contents that lies beyond the old end is written before
// a byte of the old contents changes, so a full disk stops the rewrite while
// the file is still whole (it is cut back to its old length). Only then are
// the old bytes overwritten and the file cut to its new length; a failure
// from there on puts the old bytes back. False when the file does not hold
// contents afterwards; errno tells why. The caller closes fd.
bool rewriteInPlace(int fd, const std::string& contents);
