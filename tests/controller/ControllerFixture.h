#pragma once
// A controller with the window layer replaced by fakes, working in a fresh
// folder that sees the sample models as models/ (the program folder's
// layout), in virtual time.

#include "controller/CGestor.h"
#include "platform/VirtualClock.h"
#include "tests/controller/Fakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        previous = fs::current_path();
        char pattern[] = "/tmp/kestrin-controller-XXXXXX";
        folder = mkdtemp(pattern);
        fs::create_directory_symlink(fs::path(KESTRIN_DATA) / "models", fs::path(folder) / "models");
        fs::current_path(folder);
        makeGestor();
    }

    void TearDown() override
    {
        gestor.reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    void makeGestor()
    {
        gestor = std::make_unique<CGestor>(&prompt);
        gestor->log.setTextCtrl(&logPane);
        gestor->log.setClock(&clock);
        gestor->treeCtrl = &tree;
        gestor->panelEdit = &page;
        gestor->linkTimer = &linkTimer;
        gestor->pollTimer = &pollTimer;
        gestor->app = &pump;
        gestor->progressFactory = &progress;
        gestor->clock = &clock;
        gestor->initGui();
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    // A main KX100 version 2 with a KXE8 expander at bus address 10.
    void makeTwoComponentInstallation()
    {
        ASSERT_TRUE(gestor->newInstallation("KX100", "2")) << gestor->getLastError();
        ASSERT_TRUE(gestor->addComponent("KXE8", "1", "10")) << gestor->getLastError();
    }

    std::filesystem::path previous;
    std::string folder;
    FakePrompt prompt;
    StringLogSink logPane;
    FakeTree tree;
    FakePage page;
    FakeTimer linkTimer;
    FakeTimer pollTimer;
    FakePump pump;
    FakeProgressFactory progress;
    VirtualClock clock;
    std::unique_ptr<CGestor> gestor;
};
