#pragma once
// COM port numbers on Linux. A link ports/COM<n> in the program folder names
// the device of port n (any path: /dev/ttyUSB0, /dev/serial/by-id/..., a
// pseudo-terminal); without one, COM1-COM32 are /dev/ttyS0-31, COM33-COM64
// /dev/ttyUSB0-31 and COM65-COM96 /dev/ttyACM0-31. The roots are parameters
// so that tests can use a temporary tree.

#include <string>
#include <vector>

struct ComPortEntry {
    int number = 0;
    bool usb = false;
    // "COM<n>", with " (USB)" for a USB adapter.
    std::string label() const;
};

class ComPorts {
public:
    static constexpr const char* DefaultPortsFolder = "ports";
    static constexpr int PortsPerFamily = 32;

    // The device path of port n; empty when no device can stand for it.
    static std::string devicePath(int number, const std::string& portsFolder = DefaultPortsFolder,
                                  const std::string& devRoot = "/dev");

    // The ports offered in the connection settings: the ports/ links, then
    // every ttyS that has a driver, every ttyUSB and ttyACM, ordered by
    // number, each number once.
    static std::vector<ComPortEntry> list(const std::string& portsFolder = DefaultPortsFolder,
                                          const std::string& devRoot = "/dev",
                                          const std::string& sysRoot = "/sys");

    // The COM number of a device name such as "ttyUSB2" (35); 0 when the
    // name has no number in this scheme.
    static int numberOfDevice(const std::string& name);
};
