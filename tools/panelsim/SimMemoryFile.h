#pragma once
// The simulated panel's memory kept in a file between two runs, as a panel
// keeps its programming while it is off: every component's EEPROM, factory
// programming, RAM and flash, and its event ring's next slot. The file names
// the panel it belongs to (the model files it was built from) and ends with a
// checksum, so a file cut short, changed by hand or written by another panel
// is told apart from a good one and never half loaded.

#include <string>

class CPanelSim;

namespace SimMemoryFile {

enum class Loaded {
    Absent,    // no file yet: the panel keeps what it was built with
    Restored,  // the panel holds the memory the file kept
    SetAside,  // the file was no memory of this panel (one longer than
               // its whole memory is not read): kept as FILE.bad
               // (FILE.bad.2 and on when that name is taken), the panel
               // keeps what it was built with
    Refused,   // the file cannot be read (or is no regular file)
};

// Fills the panel (whose components the same models made) from the file.
// panelName names the models, as encode() was given it. error holds the
// reason for SetAside and Refused, naming the file.
Loaded load(CPanelSim& panel, const std::string& path, const std::string& panelName, std::string& error);

// The file's whole content for the panel as it stands.
std::string encode(const CPanelSim& panel, const std::string& panelName);

// Writes content as the file: a temporary file beside it, synced, then
// renamed over it, so a failure at any point leaves the old file whole.
bool write(const std::string& path, const std::string& content, std::string& error);

}  // namespace SimMemoryFile
