#pragma once
// The program with an installation of the sample main panel (a new one, or
// a file the program is started with), connected over TCP/IP on loopback to
// a simulated panel of that model: the window as the installer has it once
// Connect said "Connected". The panel has been asked nothing since.

#include "tests/gui/FrameFixture.h"

#ifdef KESTRIN_HAVE_PANELSIM
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimTcpServer.h"

#include <memory>
#include <string>
#include <vector>

class ConnectedFrameTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The program's arguments: none opens nothing, and a new installation
    // is made.
    virtual std::vector<std::string> programArguments() { return {}; }

    CPanelSim panel;
    std::unique_ptr<CSimTcpServer> server;
};
#endif
