#pragma once
// The whole program connected to the simulated panel over TCP/IP: a new
// installation of the sample model KX100 2, the panel serving that model,
// Connect pressed and answered. Base is FrameTest or a fixture built on it.

#include "tests/gui/FrameFixture.h"

#ifdef KESTRIN_HAVE_PANELSIM

#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimTcpServer.h"
#include "tools/panelsim/SimModel.h"

#include <memory>
#include <string>
#include <vector>

template <class Base>
class PanelFrame : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        std::string error;
        ASSERT_TRUE(SimModel::load(panel, std::string(KESTRIN_DATA) + "/models/KX100-2.xml", 0, error)) << error;
        server = std::make_unique<CSimTcpServer>(panel);
        ASSERT_TRUE(server->start("127.0.0.1", 0)) << server->lastError();
        this->start();
        this->newInstallation("KX100", "2");
        ASSERT_TRUE(this->gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", server->port()));
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        this->command(ID_TOOL_CONNECT);
        ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"Connected"}) << this->gestor->getLastError();
        panel.clearReceived();
    }
    void TearDown() override
    {
        // The window goes first: its controller says goodbye to the panel.
        Base::TearDown();
        if (server) {
            server->stop();
        }
    }

    CPanelSim panel;
    std::unique_ptr<CSimTcpServer> server;
};

#endif
