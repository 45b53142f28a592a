#pragma once
// Reading and writing the program's own text files (installations, config.xml,
// exports). Reading joins the lines without their line breaks, the form the
// XML reader is given; writing replaces a file only once the new contents are
// safely on disk, so a failed save never costs the installer the old file.
// Paths are Windows-1252 text, as the program keeps them.

#include <string>

class TextFile {
public:
    // Reads the whole file and joins its lines, dropping each LF and a CR
    // right before it (files edited on other systems end their lines in CR LF).
    // A file that does not open, fails, or is larger than MaxWholeFileBytes
    // (platform/RegularFile.h) gives false with error holding ReadFailedText
    // followed by path, and for a file too large the reason on a line of its
    // own. The text fits the int positions of the XML reader.
    static bool readJoined(const std::string& path, std::string& text, std::string& error);

    // Writes text to a new file beside path and renames it over path. On
    // failure the old file is untouched, the partial file removed, and error
    // holds OpenFailedText or writeFailedText followed by path. A target
    // that exists but is not a regular file (a FIFO, a device) is refused
    // as a file that does not open. A writable file in a folder that refuses
    // new files is rewritten in place, the one way it can be saved at all;
    // there too a write that fails leaves the old contents in the file.
    static bool writeAtomic(const std::string& path, const std::string& text, std::string& error,
                            const char* writeFailedText = WriteFailedText);

    static const char* const OpenFailedText;
    static const char* const WriteFailedText;
    static const char* const ReadFailedText;
};
