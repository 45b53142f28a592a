/*
 * Checks how gestor creates, opens, saves, exports and closes an installation, adds and removes
 * components, and resets a group. The tests act on gestor, then compare its own state with the
 * tree, the treeIndex that maps tree items to components, and the page, whose calls list records
 * readAll, showAll and clear in order. That order matters: readAll commits what the page holds, so
 * it must come before a save, and must not come when the records are being dropped. Tests that
 * need content start from makeTwoComponentInstallation, which gives a main panel and one further
 * component at bus address 10. getComponentCount leaves the main panel out, so that start counts
 * as 1.
 */
#include "tests/controller/ControllerFixture.h"

#include "model/CCodi.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CModel.h"
#include "tests/document/UnknownElementsSite.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

class CGestorInstallation : public ControllerFixture {
protected:
    // The main component can be asked even when nothing is open: its model id is then empty and
    // its code count 0.
    CModel& main() { return gestor->installation.getMainComponent(); }

    // Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
    // empty string, not an error.
    std::string readFile(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(CGestorInstallation, NewInstallationIsNamedModifiedAndShown)
{
    ASSERT_TRUE(gestor->newInstallation("KX100", "2"));
    EXPECT_EQ(gestor->installationName, "New Installation");
    EXPECT_EQ(gestor->installation.getDades().getNomInstal(), "New Installation");
    // Nothing has been edited yet, but the new installation has no file, so it already counts as
    // modified.
    EXPECT_TRUE(gestor->isModified());
    EXPECT_EQ(main().getComponentId(), "0");
    // The model file gives the panel its bus address.
    EXPECT_EQ(main().getBusDir(), "01");
    EXPECT_EQ(main().getModelId(), "KX100");
    EXPECT_EQ(tree.items[tree.root].label, "New Installation");
}

TEST_F(CGestorInstallation, AFailedNewInstallationLeavesEverythingEmpty)
{
    // Starting from a filled installation with a page shown gives the failure something to empty;
    // from a bare start the checks below would prove little.
    makeTwoComponentInstallation();
    gestor->showItem(tree.path({main().getDescr(), "System"}));
    EXPECT_FALSE(gestor->newInstallation("KX999", "3"));
    EXPECT_EQ(gestor->getLastError(), "Can not create model: KX999-3");
    EXPECT_TRUE(tree.items.empty());
    EXPECT_EQ(gestor->treeIndex.size(), 0u);
    // Only the last call is checked, because showItem has already left calls of its own in the
    // list.
    EXPECT_EQ(page.calls.back(), "clear");
    EXPECT_EQ(gestor->installation.getComponentCount(), 0);
    EXPECT_EQ(main().getModelId(), "");
    EXPECT_EQ(main().getCodeCount(), 0);
    EXPECT_EQ(gestor->currentComponent, nullptr);
}

TEST_F(CGestorInstallation, CloseDropsThePageWithoutCommittingIt)
{
    makeTwoComponentInstallation();
    gestor->showItem(tree.path({main().getDescr(), "System"}));
    page.calls.clear();
    gestor->closeInstallation();
    // The whole list is compared, so a readAll before the clear would fail here. Removing a
    // component does commit first.
    EXPECT_EQ(page.calls, std::vector<std::string>{"clear"});
    EXPECT_TRUE(tree.items.empty());
    EXPECT_EQ(gestor->treeIndex.size(), 0u);
    EXPECT_EQ(gestor->installation.getComponentCount(), 0);
    // The unsaved changes are given up with the installation, so nothing is left to save.
    EXPECT_FALSE(gestor->isModified());
    EXPECT_EQ(gestor->currentComponent, nullptr);
}

TEST_F(CGestorInstallation, AddsAComponentKnownByItsBusAddress)
{
    makeTwoComponentInstallation();
    ASSERT_TRUE(gestor->addComponent("KXE8", "1", "12"));
    ASSERT_EQ(gestor->installation.getComponentCount(), 2);
    // Index 0 is the component that was there before; a new one goes to the end.
    CModel* added = gestor->installation.getComponent(1);
    // A further component takes its bus address as its id, while the main panel has id 0 and bus
    // address 01.
    EXPECT_EQ(added->getComponentId(), "12");
    EXPECT_EQ(added->getBusDir(), "12");
    const std::vector<std::string> labels = tree.childLabels(tree.root);
    // The root's children are Data, the main panel, and then the further components in index
    // order, so component 1 is child 3.
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(gestor->treeIndex.getComponent(tree.items[tree.root].children[3]), added);
}

TEST_F(CGestorInstallation, RefusesAComponentWithoutAUsableBusAddressBeforeChangingAnything)
{
    makeTwoComponentInstallation();
    // Addresses are compared as hexadecimal numbers, not as text: 010 is the 10 already taken, and
    // 1 is the main panel's 01. The error still quotes the address as typed. Address 20 in the
    // last row is free and valid, so only the unknown model can fail there.
    const struct {
        const char* model;
        const char* address;
        const char* error;
    } cases[] = {
        {"KXE8", "", "Not valid bus address: "},
        {"KXE8", "1G", "Not valid bus address: 1G"},
        // Frames carry one byte of it: 123 would reach station 23.
        {"KXE8", "123", "Not valid bus address: 123"},
        // A frame's destination carries the broadcast bit (6) and the
        // sequence bit (7) beside the station.
        {"KXE8", "40", "Not valid bus address: 40"},
        {"KXE8", "81", "Not valid bus address: 81"},
        {"KXE8", "7F", "Not valid bus address: 7F"},
        {"KXE8", "FF", "Not valid bus address: FF"},
        {"KXE8", "10", "Bus address already in use: 10"},
        {"KXE8", "010", "Bus address already in use: 010"},
        {"KXE8", "1", "Bus address already in use: 1"},
        // The main panel's id in the file, whatever its bus address.
        {"KXE8", "0", "Not valid bus address: 0 is the main panel's id in the installation file"},
        {"KX999", "20", "Can not create model: KX999-1"},
    };
    // All rows share one installation, which works because each refusal must leave the count at 1.
    for (const auto& c : cases) {
        EXPECT_FALSE(gestor->addComponent(c.model, "1", c.address)) << c.address;
        EXPECT_EQ(gestor->getLastError(), c.error);
        EXPECT_EQ(gestor->installation.getComponentCount(), 1);
    }
    EXPECT_FALSE(gestor->addComponent("", "1", "20"));
    EXPECT_EQ(gestor->installation.getComponentCount(), 1);
}

TEST_F(CGestorInstallation, RemovesAComponentByIndex)
{
    makeTwoComponentInstallation();
    ASSERT_TRUE(gestor->addComponent("KXE8", "1", "12"));
    // Kept to show below that the same object survives and moves from index 1 to index 0.
    CModel* second = gestor->installation.getComponent(1);
    // Child 2 is component 0, the one about to be removed, so the page is showing what goes away.
    gestor->showItem(tree.items[tree.root].children[2]);
    ASSERT_EQ(gestor->currentComponent, gestor->installation.getComponent(0));
    page.calls.clear();

    ASSERT_TRUE(gestor->removeComponent(0));
    // What the page shows is committed before it goes.
    ASSERT_GE(page.calls.size(), 2u);
    EXPECT_EQ(page.calls[0], "readAll");
    EXPECT_EQ(page.calls[1], "clear");
    ASSERT_EQ(gestor->installation.getComponentCount(), 1);
    EXPECT_EQ(gestor->installation.getComponent(0), second);
    // The removed component was the current one; keeping the pointer would leave it referring to a
    // component no longer in the installation.
    EXPECT_EQ(gestor->currentComponent, nullptr);
    EXPECT_EQ(tree.childLabels(tree.root).size(), 3u);

    EXPECT_FALSE(gestor->removeComponent(2));
    EXPECT_EQ(gestor->getLastError(), "Out of range");
    EXPECT_EQ(gestor->installation.getComponentCount(), 1);
}

TEST_F(CGestorInstallation, ResetValuesReturnsAGroupTreeToItsDefaults)
{
    makeTwoComponentInstallation();
    CGrup* zones = nullptr;
    for (int i = 0; i < main().getRootGroup().getSubgroupCount(); ++i)
        if (main().getRootGroup().getSubgroup(i)->getDescr() == "Zones")
            zones = main().getRootGroup().getSubgroup(i);
    ASSERT_NE(zones, nullptr);
    // A code one level below Zones, so the reset has to go down into subgroups to reach it.
    CCodi* deep = zones->getSubgroup(0)->getCode(0);
    const std::string original = deep->getValue();
    // Picks a value sure to differ from the default: 2 when that is 1, otherwise 1.
    deep->setValue(original == "1" ? "2" : "1");
    ASSERT_NE(deep->getValue(), original);

    const TreeItemId item = tree.path({main().getDescr(), "Zones"});
    page.calls.clear();
    ASSERT_TRUE(gestor->resetValues(item));
    EXPECT_EQ(deep->getValue(), original);
    // The commit must come before the reset. Done afterwards, it would write the page's old values
    // over the defaults.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"readAll", "showAll"}));

    // Neither item stands for a group. The page is still committed, but with nothing reset there
    // is no redraw.
    for (TreeItemId other : {tree.child(tree.root, "Data"), tree.child(tree.root, main().getDescr())}) {
        page.calls.clear();
        EXPECT_FALSE(gestor->resetValues(other));
        EXPECT_EQ(gestor->getLastError(), "No valid option");
        EXPECT_EQ(page.calls, std::vector<std::string>{"readAll"});
    }
}

TEST_F(CGestorInstallation, SavesAndOpensAnInstallationThroughTheController)
{
    makeTwoComponentInstallation();
    CCodi* entry = main().findCode("tentrada");
    ASSERT_NE(entry, nullptr);
    // A value typed into the page reaches the file.
    page.onReadAll = [entry] { entry->setValue("45"); };
    gestor->installation.getDades().setNomInstal("Bakery");
    ASSERT_TRUE(gestor->saveInstallationAs(path("bakery.qvi"))) << gestor->getLastError();
    // The callback holds a pointer to a code of the installation closed below, so it must not run
    // after that.
    page.onReadAll = nullptr;
    EXPECT_FALSE(gestor->isModified());
    const std::string saved = readFile(path("bakery.qvi"));

    gestor->closeInstallation();
    page.calls.clear();
    ASSERT_TRUE(gestor->openInstallation(path("bakery.qvi"))) << gestor->getLastError();
    // The page was dropped, never committed into the records being replaced.
    EXPECT_EQ(std::count(page.calls.begin(), page.calls.end(), "readAll"), 0);
    EXPECT_EQ(page.calls.front(), "clear");
    EXPECT_FALSE(gestor->isModified());
    EXPECT_EQ(gestor->installationName, "Bakery");
    EXPECT_EQ(gestor->installation.getPath(), path("bakery.qvi"));
    // The code is looked up again because opening replaces the records; entry belongs to the old
    // ones.
    EXPECT_EQ(main().findCode("tentrada")->getValue(), "45");
    ASSERT_EQ(gestor->installation.getComponentCount(), 1);
    EXPECT_EQ(gestor->installation.getComponent(0)->getBusDir(), "10");
    EXPECT_EQ(tree.items[tree.root].label, "Bakery");
    EXPECT_EQ(tree.childLabels(tree.root).size(), 3u);

    // Saving it again unchanged gives the same bytes.
    ASSERT_TRUE(gestor->saveInstallation());
    EXPECT_EQ(readFile(path("bakery.qvi")), saved);
}

TEST_F(CGestorInstallation, FileFailuresSayWhyAndLeaveTheRightState)
{
    makeTwoComponentInstallation();
    const std::string unwritable = path("no-such-folder/site.qvi");
    EXPECT_FALSE(gestor->saveInstallationAs(unwritable));
    EXPECT_EQ(gestor->getLastError(), "I couldn't open file for write: \n" + unwritable);
    EXPECT_EQ(gestor->installation.getPath(), "") << "never saved: the next Save asks for a name";
    EXPECT_TRUE(gestor->isModified());
    // Saved once: a failed Save As leaves it with its file, where Save
    // writes the edits made since.
    ASSERT_TRUE(gestor->saveInstallationAs(path("site.qvi"))) << gestor->getLastError();
    // This edit comes after the good save, so it can reach site.qvi only through the plain Save
    // that follows the failed Save As.
    main().findCode("tentrada")->setValue("45");
    EXPECT_FALSE(gestor->saveInstallationAs(unwritable));
    EXPECT_EQ(gestor->installation.getPath(), path("site.qvi"));
    ASSERT_TRUE(gestor->saveInstallation()) << gestor->getLastError();
    gestor->closeInstallation();
    ASSERT_TRUE(gestor->openInstallation(path("site.qvi"))) << gestor->getLastError();
    EXPECT_EQ(main().findCode("tentrada")->getValue(), "45");

    const std::string missing = path("missing.qvi");
    EXPECT_FALSE(gestor->openInstallation(missing));
    EXPECT_EQ(gestor->getLastError(), "I couldn't open file for read: \n" + missing);
    // The installation that was open is not kept when the next file cannot be read: the tree,
    // index and components are empty and the name is back to the default.
    EXPECT_TRUE(tree.items.empty());
    EXPECT_EQ(gestor->treeIndex.size(), 0u);
    EXPECT_EQ(gestor->installation.getComponentCount(), 0);
    EXPECT_EQ(gestor->installationName, "New Installation");

    // The unnamed stream is destroyed at the end of the statement, so the file is written out and
    // closed before it is opened for reading.
    std::ofstream(path("broken.qvi")) << "<instalacio><dades>";
    EXPECT_FALSE(gestor->openInstallation(path("broken.qvi")));
    EXPECT_EQ(gestor->getLastError(), "Incorrect XML format");

    std::ofstream(path("unknown.qvi"))
        << "<instalacio>\n<component id=\"0\" model=\"KX999\" versio=\"7\">\n<busdir>01</busdir>\n</component>\n"
           "</instalacio>\n";
    EXPECT_FALSE(gestor->openInstallation(path("unknown.qvi")));
    EXPECT_EQ(gestor->getLastError(), "Can not create model: KX999-7");
    EXPECT_TRUE(tree.items.empty());
}

// The reader traces every element of an installation into the log pane. A
// file of many elements the program does not know opens with the pane
// within its limit, holding the end of the trace, and the pane is handed
// little more than it keeps: the trace of 20,000 elements is ten times the
// pane.
TEST_F(CGestorInstallation, TheOpensTraceKeepsTheLogPanesLimit)
{
    class CountedPane : public StringLogSink {
    public:
        void append(const std::string& text) override
        {
            // Counts all text passed in, including what the pane later drops, so it shows how much
            // work the log gives the pane.
            handed += text.size();
            StringLogSink::append(text);
        }
        size_t handed = 0;
    } pane;
    gestor->log.setTextCtrl(&pane);
    // These 1001 characters are in the pane before the open, so the limit has to cover earlier
    // text as well as the trace.
    pane.append(std::string(1000, 'x') + "\n");

    constexpr int Elements = 20000;
    std::ofstream(path("unknown.qvi")) << unknownElementsSite(Elements);
    ASSERT_TRUE(gestor->openInstallation(path("unknown.qvi"))) << gestor->getLastError();
    EXPECT_EQ(gestor->installationName, "Unknown");

    EXPECT_LE(pane.length(), CLog::MaxLength);
    EXPECT_NE(pane.text().find("foundElement: zq atr:  val: " + std::to_string(Elements - 1) + "\n"),
              std::string::npos);
    EXPECT_NE(pane.text().find("\ngrup: "), std::string::npos) << "the tree's notes follow the trace";
    EXPECT_EQ(pane.text().find("zq atr:  val: 0\n"), std::string::npos) << "the trace's start is past the limit";
    // Handing over the whole trace and letting the pane trim it would pass the length check above
    // but fail this one.
    EXPECT_LT(pane.handed, 2 * CLog::MaxLength);
}

// A file that names two components the main panel cannot say which one is:
// it opens nothing, and is left as it is.
TEST_F(CGestorInstallation, AFileWithTwoMainComponentsOpensNothing)
{
    const std::string text =
        "<instalacio>\n<dades>\n<nominstal>Twice</nominstal>\n</dades>\n"
        "<component id=\"0\" model=\"KX100\" versio=\"2\">\n<busdir>01</busdir>\n</component>\n"
        "<component id=\"0\" model=\"KXE8\" versio=\"1\">\n<busdir>0</busdir>\n</component>\n"
        "</instalacio>\n";
    std::ofstream(path("twice.qvi")) << text;
    EXPECT_FALSE(gestor->openInstallation(path("twice.qvi")));
    EXPECT_EQ(gestor->getLastError(), "More than one main component (component 0) in the file");
    EXPECT_TRUE(tree.items.empty());
    EXPECT_EQ(gestor->treeIndex.size(), 0u);
    // The first component is valid by itself, yet it must not stay loaded once the second one is
    // found.
    EXPECT_EQ(main().getModelId(), "");
    EXPECT_EQ(gestor->installation.getComponentCount(), 0);
    EXPECT_EQ(readFile(path("twice.qvi")), text);
}

TEST_F(CGestorInstallation, ExportsTheProgrammingAsText)
{
    makeTwoComponentInstallation();
    page.calls.clear();
    ASSERT_TRUE(gestor->exportText(path("site.txt")));
    EXPECT_EQ(page.calls, std::vector<std::string>{"readAll"});
    std::string expected;
    gestor->installationToText(expected);
    EXPECT_EQ(readFile(path("site.txt")), expected);
    // Guards against two empty texts comparing equal above.
    EXPECT_NE(expected.find(main().findCode("tentrada")->getDescr()), std::string::npos);
    // An export is not a save, so the installation stays modified.
    EXPECT_TRUE(gestor->isModified());

    EXPECT_FALSE(gestor->exportText(path("no-such-folder/site.txt")));
    EXPECT_EQ(gestor->getLastError(), "I couldn't open file for write: \n" + path("no-such-folder/site.txt"));
}

} // namespace
