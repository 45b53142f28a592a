/*
 * Starts the main window on a fresh program folder, hands it menu and tool events directly, and
 * reads back its tree, title, log and code rows. SetUp makes only the folder, so a test calls
 * start() before the helpers that use frame or gestor. Helpers that expect dialogs queue the
 * answers in a DialogScript first and send the command afterwards.
 */
#include "tests/gui/FrameFixture.h"

#include "app/MyApp.h"
#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "model/CCodi.h"
#include "model/CModelList.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelEdit.h"

#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <functional>

void FrameTest::SetUp()
{
    folder = std::make_unique<ProgramFolder>();
}

void FrameTest::TearDown()
{
    // A test that never called start() has no frame. Destroy() may only schedule a top-level
    // window for deletion, so the events are flushed to finish that before the folder goes.
    if (frame != nullptr) {
        frame->Destroy();
        frame = nullptr;
        flushEvents();
    }
    folder.reset();
}

void FrameTest::start(const std::vector<std::string>& args)
{
    frame = MyApp::startUp(folder->path(), args);
    gestor = frame->getGestor();
    flushEvents();
}

void FrameTest::command(wxWindowID id)
{
    // ProcessEvent runs the handlers before it returns, so callers can check results at once. It
    // does not ask whether the menu item is enabled; menuEnabled and toolEnabled test that.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

void FrameTest::quietly(wxWindowID id)
{
    DialogScript dialogs;
    command(id);
    EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
}

void FrameTest::closeExpectingTheSaveQuestion()
{
    DialogScript dialogs;
    dialogs.press(wxID_CANCEL);
    command(ID_MENU_CLOSE);
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Save");
    EXPECT_TRUE(frame->isInstallationOpen());
}

void FrameTest::toggleTool(wxWindowID id, bool on)
{
    // ToggleTool changes the state without sending an event, hence the command after it.
    frame->GetToolBar()->ToggleTool(id, on);
    command(id);
}

bool FrameTest::toolEnabled(wxWindowID id) const
{
    return frame->GetToolBar()->GetToolEnabled(id);
}

bool FrameTest::menuEnabled(wxWindowID id) const
{
    return frame->GetMenuBar()->IsEnabled(id);
}

void FrameTest::newInstallation(const std::string& model, const std::string& version)
{
    DialogScript dialogs;
    dialogs.choose(model);
    CModelList models;
    models.scan("models");
    models.buildModels();
    // The version answer is queued only when the model has several: one version gives model, OK;
    // two give model, version, OK.
    if (models.getVersionCount(model) > 1) {
        dialogs.choose(version);
    }
    dialogs.press(wxID_OK);
    command(ID_MENU_NEW);
    ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"New Installation created"});
    flushEvents();
}

wxTreeItemId FrameTest::findItem(const std::string& label, const std::string& within) const
{
    wxTreeCtrl* tree = frame->getTree();
    std::function<wxTreeItemId(wxTreeItemId)> search = [&](wxTreeItemId item) -> wxTreeItemId {
        if (!item.IsOk()) {
            return wxTreeItemId();
        }
        if (toStd(tree->GetItemText(item)) == label) {
            return item;
        }
        // Each level of the recursion walks its children with its own cookie.
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
             child = tree->GetNextChild(item, cookie)) {
            wxTreeItemId found = search(child);
            if (found.IsOk()) {
                return found;
            }
        }
        return wxTreeItemId();
    };
    if (within.empty()) {
        return search(tree->GetRootItem());
    }
    const wxTreeItemId parent = findItem(within);
    wxTreeItemIdValue cookie;
    // The search begins at the children, so the parent itself never matches: findItem("A", "A")
    // finds only an A nested below the first A.
    for (wxTreeItemId child = parent.IsOk() ? tree->GetFirstChild(parent, cookie) : wxTreeItemId(); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        wxTreeItemId found = search(child);
        if (found.IsOk()) {
            return found;
        }
    }
    return wxTreeItemId();
}

wxTreeItemId FrameTest::select(const std::string& label, const std::string& within)
{
    wxTreeItemId item = findItem(label, within);
    EXPECT_TRUE(item.IsOk()) << "no tree item \"" << label << "\"";
    if (item.IsOk()) {
        frame->getTree()->SelectItem(item);
        flushEvents();
    }
    return item;
}

std::string FrameTest::title() const
{
    return toStd(frame->GetTitle());
}

std::string FrameTest::logText() const
{
    return toStd(frame->getLogPane()->GetValue());
}

CPanelCodi* FrameTest::row(const std::string& descr)
{
    CPanelEdit* page = frame->getPanelEdit();
    for (int i = 0; i < page->getCodiRowCount(); ++i) {
        if (page->getCodi(i)->getDescr() == descr) {
            return page->getCodiRow(i);
        }
    }
    // Not fatal, since a fatal assertion needs a void function; shown() and type() therefore check
    // for null.
    ADD_FAILURE() << "no row " << descr;
    return nullptr;
}

std::string FrameTest::shown(const std::string& descr)
{
    CPanelCodi* codeRow = row(descr);
    return codeRow != nullptr ? toStd(codeRow->getTextControl()->GetValue()) : std::string();
}

void FrameTest::type(const std::string& descr, const std::string& text)
{
    if (CPanelCodi* codeRow = row(descr)) {
        // ChangeValue, unlike SetValue, sends no text event, so handlers of that event do not run.
        codeRow->getTextControl()->ChangeValue(toWx(text));
    }
}
