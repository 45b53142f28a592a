/*
 * Encodes the panel's memory at each keep() and hands it to the file writer only when the encoding
 * differs from the last one written successfully.
 */
#include "tools/panelsim/CSimMemoryKeeper.h"

#include "tools/panelsim/SimMemoryFile.h"

#include <iostream>
#include <utility>

CSimMemoryKeeper::CSimMemoryKeeper(const CPanelSim& panel, std::string path, std::string panelName)
    : panel_(panel), path_(std::move(path)), panelName_(std::move(panelName))
{
}

void CSimMemoryKeeper::keep()
{
    if (path_.empty())
        return;
    std::string now = SimMemoryFile::encode(panel_, panelName_);
    if (now == written_)
        return;
    std::string error;
    if (SimMemoryFile::write(path_, now, error)) {
        written_ = std::move(now);
        // Success re-arms the message, so a later failure is told again.
        told_ = false;
    } else if (!told_) {
        std::cerr << error << std::endl;
        told_ = true;
    }
}
