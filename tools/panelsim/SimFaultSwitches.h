#pragma once
// The command line's fault switches, one table: each switch names the fault
// setting it fills, so that a fault the panel learns needs one row here (and
// one line in the README) to be met from the command line.

#include "tools/panelsim/CPanelSim.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace SimFaultSwitches {

struct Switch {
    const char* name;   // "--nak"
    const char* value;  // what follows it ("N", "MS"), or nullptr for a switch alone
    const char* help;
    void (*apply)(CPanelSim::Faults& faults, int value);
};

const std::vector<Switch>& table();

// The switch of that name, or nullptr.
const Switch* find(const std::string& name);

// Sets the fault from the switch and its value (ignored for a switch
// alone). False, with a text, for a value that is no whole number from 0.
bool apply(const Switch& entry, const std::string& value, CPanelSim::Faults& faults, std::string& error);

// One line per switch, as the usage text lists them.
void printHelp(std::ostream& out);

// Why the faults together make a panel whose answers no program can read,
// one text per clash of switches; empty when there is none.
std::vector<std::string> unreadable(const CPanelSim::Faults& faults);

}  // namespace SimFaultSwitches
