#pragma once
// Fills a simulated panel from a model-definition file: the programming
// memory from every code's default value, the keypad-address descriptors,
// the bus address, the live-state sizes and the event ring.

#include <string>
#include <vector>

class CPanelSim;

namespace SimModel {

// Loads the file into component index of the panel (0 = main), at the bus
// address the model gives, and writes sampleEvents events into its ring in
// the model's record layout. Every group and flash group with a bus address
// of its own gets a station of its own on the bus, holding the codes that
// the program sends there. A main panel (component 0) checks a login against
// the installer code where the model keeps it. False with a text when the
// file does not load.
bool load(CPanelSim& panel, const std::string& path, int component, std::string& error, int sampleEvents = 0);

// Event record number index in the given event-log format (1 compact,
// 2 compact and Contact ID by turns, 3 extended Contact ID with a phone
// call now and then), bytesPerEvent long.
std::vector<unsigned char> sampleEvent(int format, int index, int bytesPerEvent);

}  // namespace SimModel
