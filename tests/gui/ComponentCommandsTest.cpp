// The component commands of the main window: add a bus component by model,
// version and address, remove one of the further components, rename one.

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "model/CCodi.h"
#include "model/CModel.h"
#include "panels/monitoring/CPanelEstat.h"
#include "panels/monitoring/CPanelEvents.h"
#include "panels/monitoring/CPanelGrafic.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelEdit.h"

#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class ComponentCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        start();
        newInstallation("KX100", "2");
        gestor->installation.clearModified();
    }
    void addExpander(const std::string& busDir)
    {
        DialogScript dialogs;
        dialogs.choose("KXE8").choose("1").type(busDir).press(wxID_OK);
        command(ID_MENU_ADD_COMPONENT);
        ASSERT_EQ(dialogs.seen().size(), 4u);
        // A model with a single version still asks for it.
        EXPECT_EQ(dialogs.seen()[1].title, "Choose version");
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"New component added"});
    }
};

TEST_F(ComponentCommandsTest, RemoveWithOnlyTheMainPanelSaysSo)
{
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    command(ID_TOOL_REMOVE_COMPONENT);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].message, "There are no components to remove");
    EXPECT_EQ(dialogs.seen()[0].title, "Error");
}

TEST_F(ComponentCommandsTest, AddedComponentsAreListedInOrderAndRemovedByTheirIndex)
{
    addExpander("13");
    addExpander("12");
    ASSERT_EQ(gestor->installation.getComponentCount(), 2);
    EXPECT_TRUE(findItem("KXE8 zone expander").IsOk());

    DialogScript dialogs;
    dialogs.any([](wxDialog*) { return static_cast<int>(wxID_CANCEL); });
    command(ID_MENU_REMOVE_COMPONENT);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].choices,
              (std::vector<std::string>{"0 KXE8 (busdir = 13)", "1 KXE8 (busdir = 12)"}));
    EXPECT_EQ(gestor->installation.getComponentCount(), 2);

    DialogScript removal;
    removal.choose("1 KXE8 (busdir = 12)");
    command(ID_MENU_REMOVE_COMPONENT);
    ASSERT_EQ(gestor->installation.getComponentCount(), 1);
    EXPECT_EQ(gestor->installation.getComponent(0)->getBusDir(), "13");
}

TEST_F(ComponentCommandsTest, CancelAtAnyStepOfAddAddsNothing)
{
    for (int step = 0; step < 3; ++step) {
        DialogScript dialogs;
        if (step > 0) {
            dialogs.choose("KXE8");
        }
        if (step > 1) {
            dialogs.choose("1");
        }
        dialogs.press(wxID_CANCEL);
        command(ID_TOOL_ADD_COMPONENT);
        EXPECT_EQ(gestor->installation.getComponentCount(), 0) << "step " << step;
    }
}

TEST_F(ComponentCommandsTest, RefusedAddShowsTheControllersReason)
{
    // A models folder of the test's own with one model that does not load.
    std::filesystem::remove(folder->file("models"));
    std::filesystem::create_directory(folder->file("models"));
    folder->writeFile("models/BAD-1.xml", "<model id=\"BAD\"");
    DialogScript dialogs;
    dialogs.choose("BAD").choose("1").type("12").press(wxID_OK);
    command(ID_MENU_ADD_COMPONENT);
    ASSERT_EQ(dialogs.seen().size(), 4u);
    EXPECT_EQ(dialogs.seen()[3].title, "Error");
    EXPECT_EQ(dialogs.seen()[3].message, "Some errors ocurred:\n" + gestor->getLastError());
    EXPECT_EQ(gestor->installation.getComponentCount(), 0);
}

// A new name is saved with the installation: it is an edit like any other,
// and closing asks to save it.
TEST_F(ComponentCommandsTest, RenameRelabelsTheItemAndCountsAsAChange)
{
    const wxTreeItemId item = select("KX100 panel");
    {
        DialogScript dialogs;
        dialogs.type("");
        command(ID_POPUP_RENAME_COMPONENT);
    }
    EXPECT_EQ(gestor->installation.getMainComponent().getDescr(), "KX100 panel");
    EXPECT_FALSE(gestor->isModified());
    {
        DialogScript dialogs;
        dialogs.any([](wxDialog* dialog) {
            auto* prompt = dynamic_cast<wxTextEntryDialog*>(dialog);
            EXPECT_EQ(toStd(prompt->GetValue()), "KX100 panel");
            prompt->SetValue("Hall panel");
            return static_cast<int>(wxID_OK);
        });
        command(ID_POPUP_RENAME_COMPONENT);
    }
    EXPECT_EQ(gestor->installation.getMainComponent().getDescr(), "Hall panel");
    EXPECT_EQ(toStd(frame->getTree()->GetItemText(item)), "Hall panel");
    EXPECT_TRUE(gestor->isModified());

    // An item outside any component (the root) renames nothing and asks nothing.
    select("New Installation");
    {
        DialogScript none;
        command(ID_POPUP_RENAME_COMPONENT);
        EXPECT_TRUE(none.seen().empty());
    }

    closeExpectingTheSaveQuestion();
}

// The main panel is component "0" of the file: a further component under
// that id would take its place when the file is opened again.
TEST_F(ComponentCommandsTest, AddRefusesTheMainPanelsFileIdAsBusAddress)
{
    ASSERT_NE(gestor->installation.getMainComponent().getBusDir(), "0");
    DialogScript dialogs;
    dialogs.choose("KXE8").choose("1").type("0").press(wxID_OK);
    command(ID_MENU_ADD_COMPONENT);
    ASSERT_EQ(dialogs.seen().size(), 4u);
    EXPECT_EQ(dialogs.seen()[3].title, "Error");
    EXPECT_EQ(dialogs.seen()[3].message, "Some errors ocurred:\nNot valid bus address: 0 is the main panel's id in the installation file");
    EXPECT_EQ(gestor->installation.getComponentCount(), 0);
}

// A bus address names one station. 40 carries the broadcast bit: every
// device on the bus would take the new component's programming; 81 carries
// the sequence bit: the main panel at 01 would. The prompt says which field
// is refused and asks again with what was typed, until a station is given.
TEST_F(ComponentCommandsTest, AddAsksAgainUntilTheBusAddressNamesOneStation)
{
    std::vector<std::string> offered;
    const auto typing = [&offered](const std::string& text) {
        return [&offered, text](wxDialog* dialog) {
            auto* prompt = dynamic_cast<wxTextEntryDialog*>(dialog);
            offered.push_back(toStd(prompt->GetValue()));
            prompt->SetValue(toWx(text));
            return static_cast<int>(wxID_OK);
        };
    };
    DialogScript dialogs;
    dialogs.choose("KXE8").choose("1");
    dialogs.any(typing("40")).press(wxID_OK).any(typing("81")).press(wxID_OK).any(typing("10")).press(wxID_OK);
    command(ID_MENU_ADD_COMPONENT);
    ASSERT_EQ(dialogs.seen().size(), 8u);
    for (size_t refusal : {3u, 5u}) {
        EXPECT_EQ(dialogs.seen()[refusal].title, "Error");
    }
    EXPECT_EQ(dialogs.seen()[3].message, "Value 40 of Bus address is not valid: hexadecimal digits from 0 to 3F");
    EXPECT_EQ(dialogs.seen()[5].message, "Value 81 of Bus address is not valid: hexadecimal digits from 0 to 3F");
    EXPECT_EQ(offered, (std::vector<std::string>{"12", "40", "81"}));
    EXPECT_EQ(dialogs.seen()[7].message, "New component added");
    ASSERT_EQ(gestor->installation.getComponentCount(), 1);
    EXPECT_EQ(gestor->installation.getComponent(0)->getBusDir(), "10");

    // Cancel on the prompt asked again adds nothing.
    DialogScript cancelled;
    cancelled.choose("KXE8").choose("1").any(typing("7F")).press(wxID_OK).press(wxID_CANCEL);
    command(ID_MENU_ADD_COMPONENT);
    EXPECT_EQ(cancelled.seen().size(), 5u);
    EXPECT_EQ(gestor->installation.getComponentCount(), 1);
}

// A file may hold a component at an address that names no station (written
// by hand, or by another program). It opens all the same, so that the
// installer can read it, save it and mend it; the tree says which component
// nothing will be sent to, and Send on it says why.
TEST_F(ComponentCommandsTest, AComponentThatNamesNoStationOpensMarked)
{
    addExpander("10");
    const std::string site = folder->file("site.qvi");
    ASSERT_TRUE(gestor->saveInstallationAs(site)) << gestor->getLastError();
    std::string text;
    {
        std::ifstream in(site, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const std::string& from : {std::string("<component id=\"10\""), std::string("<busdir>10</busdir>")}) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), from == "<busdir>10</busdir>" ? "<busdir>40</busdir>" : "<component id=\"40\"");
    }
    std::ofstream(site, std::ios::binary) << text;
    command(ID_MENU_CLOSE);

    DialogScript dialogs;
    dialogs.pickFile(site);
    command(ID_TOOL_OPEN);
    ASSERT_TRUE(frame->isInstallationOpen());
    EXPECT_FALSE(findItem("KXE8 zone expander").IsOk());
    ASSERT_TRUE(select("Expander", "KXE8 zone expander (bus address 40 names no station)").IsOk());
    EXPECT_EQ(gestor->installation.getComponent(0)->getDescr(), "KXE8 zone expander");

    DialogScript refusal;
    refusal.press(wxID_OK);
    command(ID_MENU_SEND);
    EXPECT_EQ(refusal.messages(), std::vector<std::string>{"Component KXE8 zone expander has bus address 40, which "
                                                           "names no station (hexadecimal digits from 0 to 3F): "
                                                           "nothing is sent to it"});

    // Renamed, it keeps its mark: the name changes, not where it sits.
    {
        DialogScript rename;
        rename.any([](wxDialog* dialog) {
            dynamic_cast<wxTextEntryDialog*>(dialog)->SetValue("Hall expander");
            return static_cast<int>(wxID_OK);
        });
        command(ID_POPUP_RENAME_COMPONENT);
    }
    EXPECT_EQ(gestor->installation.getComponent(0)->getDescr(), "Hall expander");
    EXPECT_EQ(toStd(frame->getTree()->GetItemText(frame->getTree()->GetSelection())),
              "Hall expander (bus address 40 names no station)");
}

// A value typed on the shown page and not yet committed is kept when a
// component is added or removed, as it is when the installation is saved.
TEST_F(ComponentCommandsTest, AddAndRemoveCommitTheShownPageFirst)
{
    for (bool add : {true, false}) {
        SCOPED_TRACE(add ? "add" : "remove");
        if (!add)
            addExpander("10");
        gestor->installation.clearModified();
        select("System", "KX100 panel");
        CPanelCodi* installerRow = row("Installer code");
        ASSERT_NE(installerRow, nullptr);
        CCodi* installerCode = installerRow->getCodi();
        type("Installer code", add ? "4321" : "5678");
        if (add) {
            addExpander("11");
        } else {
            DialogScript removal;
            removal.choose("1 KXE8 (busdir = 10)");
            command(ID_MENU_REMOVE_COMPONENT);
            ASSERT_EQ(gestor->installation.getComponentCount(), 1);
        }
        EXPECT_EQ(installerCode->getValue(), add ? "4321" : "5678");
        // Adding or removing marks the installation modified anyway; only the
        // commit marks the code itself.
        EXPECT_TRUE(installerCode->isModified());
    }
}

// The name a monitoring page gives zone 1, or a text no zone has when the
// page is not there.
template <class Page>
std::string firstZoneName(const Page* page)
{
    return page != nullptr ? page->getZoneName(0) : std::string("(no page)");
}

// A further component with alias groups of its own leaves the main panel's
// pages with the main panel's names, and shows its own on its own pages.
// The expander's model has no graphic state, so no Graphic item.
TEST_F(ComponentCommandsTest, EachComponentsPagesUseItsOwnAliasNames)
{
    using ZoneName = std::string (*)(CPanelEdit&);
    const ZoneName onState = [](CPanelEdit& edit) { return firstZoneName(edit.getEstatPanel()); };
    const ZoneName onEvents = [](CPanelEdit& edit) { return firstZoneName(edit.getEventsPanel()); };
    const ZoneName onGraphic = [](CPanelEdit& edit) { return firstZoneName(edit.getGraficPanel()); };
    const struct {
        std::string component;
        std::string item;
        ZoneName zoneName;
        std::string name;
    } cases[] = {
        {"KX100 panel", "State", onState, "Front door"},
        {"KX100 panel", "Events", onEvents, "Front door"},
        {"KX100 panel", "Graphic", onGraphic, "Front door"},
        {"KXE8 zone expander", "State", onState, "Almacen"},
        {"KXE8 zone expander", "Events", onEvents, "Almacen"},
    };
    addExpander("10");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component + " " + c.item);
        ASSERT_TRUE(select(c.item, c.component).IsOk());
        EXPECT_EQ(c.zoneName(*frame->getPanelEdit()).substr(0, c.name.size()), c.name);
    }
    EXPECT_FALSE(findItem("Graphic", "KXE8 zone expander").IsOk());
}

} // namespace
