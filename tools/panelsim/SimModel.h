#pragma once
// Fills a simulated panel from a model-definition file: the programming
// memory from every code's default value, the keypad-address descriptors,
// the bus address, the live-state sizes and the event ring.

#include <string>

class CPanelSim;

namespace SimModel {

// Loads the file into component index of the panel (0 = main, whose bus
// address the model gives). False with a text when the file does not load.
bool load(CPanelSim& panel, const std::string& path, int component, std::string& error);

}  // namespace SimModel
