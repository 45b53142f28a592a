#pragma once
// The whole program for one test: a fresh program folder, the main window and
// its controller started the way the program starts them, and helpers to
// drive the window as a user would.

#include "tests/gui/GuiHarness.h"

#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CGestor;
class CPanelCodi;
class MyFrame;

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program; the settings file may be replaced first.
    void start(const std::vector<std::string>& args = {});
    // Sends a menu or tool command as a click would.
    void command(wxWindowID id);
    // A command whose success shows no box at all: one that does is a
    // failure and is cancelled, so that it cannot block.
    void quietly(wxWindowID id);
    // Close, with the save question answered Cancel: expects that question
    // alone, and the installation still open.
    void closeExpectingTheSaveQuestion();
    // Ticks a check tool and sends its command.
    void toggleTool(wxWindowID id, bool on);
    bool toolEnabled(wxWindowID id) const;
    bool menuEnabled(wxWindowID id) const;
    // Creates an installation of a sample model through the New command.
    void newInstallation(const std::string& model, const std::string& version);
    // Selects the tree item with this label (depth first, below the item
    // labelled within when given), as a click would.
    wxTreeItemId select(const std::string& label, const std::string& within = std::string());
    wxTreeItemId findItem(const std::string& label, const std::string& within = std::string()) const;
    std::string title() const;
    std::string logText() const;
    // The row of the code with this description on the page shown (a
    // failure when there is none), the text it shows, and typing into it.
    CPanelCodi* row(const std::string& descr);
    std::string shown(const std::string& descr);
    void type(const std::string& descr, const std::string& text);

    std::unique_ptr<ProgramFolder> folder;
    MyFrame* frame = nullptr;
    CGestor* gestor = nullptr;
};
