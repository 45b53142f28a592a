#pragma once
// Keeps the simulated panel's memory file up to date: keep() writes the
// memory whenever it differs from what the file holds. A write that fails is
// told once on the error output and tried again at the next keep().

#include <string>

class CPanelSim;

class CSimMemoryKeeper {
public:
    // An empty path keeps nothing.
    CSimMemoryKeeper(const CPanelSim& panel, std::string path, std::string panelName);
    void keep();

private:
    const CPanelSim& panel_;
    const std::string path_;
    const std::string panelName_;
    std::string written_;
    bool told_ = false;
};
