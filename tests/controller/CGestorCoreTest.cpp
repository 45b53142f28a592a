/*
 * Exercises the controller's groundwork with no panel connected: how many steps a transfer of each
 * tree item takes, how an operation holds the busy flag, the progress dialog and the keep-alive
 * timer, and which commands are refused meanwhile. The tests call the controller directly and read
 * the outcome from the fixture's recording prompt, progress, page, timer and pump objects. Step
 * counts come from the model and give the progress dialog its maximum. COperationFrame lends the
 * shared state for one scope, so the checks after its closing brace matter as much as those
 * inside.
 */
#include "tests/controller/ControllerFixture.h"

#include "controller/COperationFrame.h"
#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CModel.h"

#include <fstream>
#include <sstream>

namespace {

class CGestorCore : public ControllerFixture {
protected:
    // Looked up anew on each call, so both helpers follow an installation built after the fixture
    // was set up. mainItem() finds its item by label under the root and therefore needs a filled
    // tree.
    CModel& main() { return gestor->installation.getMainComponent(); }
    TreeItemId mainItem() { return tree.child(tree.root, main().getDescr()); }
};

TEST_F(CGestorCore, AMissingSettingsFileIsReportedOnceAndTheControllerWorksOn)
{
    // The message is already there on the first line of the test, so it was shown while the
    // fixture was being set up. Building an installation below must not add a second one.
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].second, "Error");
    EXPECT_EQ(prompt.messages[0].first, gestor->config.getError());
    makeTwoComponentInstallation();
    EXPECT_EQ(prompt.messages.size(), 1u);
}

TEST_F(CGestorCore, CountsTheStepsOfEveryItemKind)
{
    makeTwoComponentInstallation();
    const TreeItemId stateItem = tree.child(mainItem(), "State");
    const TreeItemId eventsItem = tree.child(mainItem(), "Events");
    CGrup* service = gestor->treeIndex.getGroup(tree.path({main().getDescr(), "Service"}));
    CGrup* counters = gestor->treeIndex.getGroup(tree.path({main().getDescr(), "Counters"}));
    ASSERT_TRUE(service && service->isNoRecv());
    ASSERT_TRUE(counters && counters->isNoSend());
    CFlashGrup* table = main().getFlashGroup(0);
    CFlashGrup* files = main().getFlashGroup(1);
    ASSERT_EQ(table->getKind(), CFlashGrup::KindTable);
    ASSERT_EQ(files->getKind(), CFlashGrup::KindFiles);
    // Bytes travel in blocks of 16 and a partly filled block counts as a whole step: 33 bytes give
    // (33 + 15) / 16 = 3.
    const int tableSteps = (table->getElementCount() * table->getBytesPerElement() + 15) / 16;

    CEvents& events = main().getEvents();
    // The write pointer (4) is behind the read pointer (10), so the count has to wrap at the
    // capacity: 4 - 10 + 100 = 94 events waiting. Eight 8-byte events fit a chunk, and 94 / 8 + 2
    // = 13 steps.
    events.setCapacity(100);
    events.setBytesPerEvent(8);
    events.setReadPointer(10);
    main().getState().setEventPointer(4);

    // A group flagged against one direction counts 0 in that direction, and -1 marks an item that
    // cannot be transferred at all. The State item's 6 is the sum of General (4), Outputs (1) and
    // Analog data (1); Graphic's 3 are not part of it.
    const struct {
        TreeItemId item;
        int receive;
        int send;
    } cases[] = {
        {tree.root, -1, -1},
        {tree.child(tree.root, "Data"), -1, -1},
        {tree.path({main().getDescr(), "Service"}), 0, service->getCodeCount()},
        {tree.path({main().getDescr(), "Counters"}), counters->getCodeCount(), 0},
        {mainItem(), gestor->countGroupCodes(&main().getRootGroup(), true),
         gestor->countGroupCodes(&main().getRootGroup(), false)},
        {stateItem, 6, 0},
        {tree.child(stateItem, "General"), 4, 0},
        {tree.child(stateItem, "Outputs"), 1, 0},
        {tree.child(stateItem, "Analog data"), 1, 0},
        {tree.child(stateItem, "Graphic"), 3, 0},
        // 94 events waiting, 8 to a 64-byte chunk.
        {eventsItem, 13, 0},
        {tree.child(mainItem(), table->getDescr()), tableSteps, tableSteps},
        {tree.child(mainItem(), files->getDescr()), 0, (files->getSelectedLength() + 15) / 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gestor->countSteps(c.item, true), c.receive) << "item " << c.item;
        EXPECT_EQ(gestor->countSteps(c.item, false), c.send) << "item " << c.item;
    }
    // The component item counts its own tree even before it is selected.
    EXPECT_EQ(gestor->currentComponent, nullptr);
    EXPECT_GT(gestor->countSteps(mainItem(), true), 0);

    events.receiveAll = true;
    // With receiveAll the pointers no longer matter: the whole capacity is counted, 100 / 8 + 2 =
    // 14 steps instead of 13.
    EXPECT_EQ(gestor->countSteps(eventsItem, true), 100 / 8 + 2);
    events.receiveAll = false;
    main().getState().setEventPointer(10);
    // Equal pointers mean that no event is waiting, which still costs one step.
    EXPECT_EQ(gestor->countSteps(eventsItem, true), 1);
    // A record wider than a chunk still makes progress one record at a time.
    events.setBytesPerEvent(100);
    main().getState().setEventPointer(15);
    // Pointers 10 and 15 leave five events. 64 / 100 would be zero records per chunk, so one is
    // used instead: 5 / 1 + 2 = 7.
    EXPECT_EQ(gestor->countSteps(eventsItem, true), 5 + 2);
}

TEST_F(CGestorCore, AFlaggedGroupHidesItsWholeSubtreeFromTheCount)
{
    CCodi own, hidden, deeper;
    CGrup group, flagged, below;
    group.addCode(&own);
    flagged.addCode(&hidden);
    below.addCode(&deeper);
    flagged.addSubgroup(&below);
    flagged.setNoRecv();
    group.addSubgroup(&flagged);
    // Receiving counts only the group's own code, because the flag also cuts off the unflagged
    // group below it. Sending ignores that flag and counts all three.
    EXPECT_EQ(gestor->countGroupCodes(&group, true), 1);
    EXPECT_EQ(gestor->countGroupCodes(&group, false), 3);
    EXPECT_EQ(gestor->countGroupCodes(nullptr, true), 0);
}

TEST_F(CGestorCore, StepsWithoutADialogOnlyYield)
{
    const int yields = pump.yields;
    EXPECT_TRUE(gestor->stepProgress(3, "ignored"));
    EXPECT_EQ(gestor->progressCount, 0);
    EXPECT_EQ(pump.yields, yields + 1);
}

TEST_F(CGestorCore, TheOperationFrameRestoresEverythingOnEveryWayOut)
{
    pollTimer.start(20000);
    {
        COperationFrame frame(*gestor);
        EXPECT_TRUE(gestor->busy);
        frame.postponePoll();
        frame.openDialog("Working...", "Working...", 3);
        frame.lendToProtocol();
        EXPECT_EQ(gestor->protocol.getProgress(), gestor->progressDialog);
        EXPECT_TRUE(gestor->stepProgress(1, "first"));
        EXPECT_TRUE(gestor->stepProgress(1, ""));
        // Cancels at the very next update, so the two steps before it succeed and the third one
        // reports the abort.
        progress.cancelAtUpdate = progress.updates + 1;
        EXPECT_FALSE(gestor->stepProgress(1, ""));
        EXPECT_EQ(gestor->getLastError(), "Aborted by user");
    }
    EXPECT_FALSE(gestor->busy);
    EXPECT_EQ(gestor->progressDialog, nullptr);
    EXPECT_EQ(gestor->protocol.getProgress(), nullptr);
    EXPECT_EQ(gestor->progressCount, 0);
    ASSERT_EQ(progress.dialogs.size(), 1u);
    EXPECT_TRUE(progress.last().closed);
    EXPECT_EQ(progress.last().messages[0], "first");
    // The keep-alive period starts again from the operation's start.
    EXPECT_TRUE(pollTimer.running);
    EXPECT_EQ(pollTimer.period, 20000);
    // One start came from the test itself and the second from the frame that postponed the poll.
    EXPECT_EQ(pollTimer.starts, 2);
}

TEST_F(CGestorCore, TheDialogIsNeverShownItsMaximumWhileTheOperationRuns)
{
    COperationFrame frame(*gestor);
    frame.openDialog("Connecting...", "Connecting...", 5);
    // Nine steps overrun the maximum of 5: the controller's own count goes on to 9, while the
    // values shown stay below 5.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(gestor->stepProgress(1, ""));
    EXPECT_EQ(gestor->progressCount, 9);
    for (int value : progress.last().values)
        EXPECT_LT(value, 5);
}

TEST_F(CGestorCore, TransfersEndWithTheirFrameUndoneWhenTheyFail)
{
    makeTwoComponentInstallation();
    pollTimer.start(20000);
    const TreeItemId system = tree.path({main().getDescr(), "System"});
    page.calls.clear();
    // The dialog opens before the missing connection is noticed, so this failure also has to close
    // it, refresh the page and clear the current group.
    EXPECT_FALSE(gestor->receive(system));
    EXPECT_EQ(gestor->getLastError(), "Not connected");
    ASSERT_EQ(progress.dialogs.size(), 1u);
    EXPECT_EQ(progress.last().title, "Receiving...");
    EXPECT_EQ(progress.last().maximum, gestor->countSteps(system, true));
    EXPECT_TRUE(progress.last().closed);
    EXPECT_EQ(page.calls, (std::vector<std::string>{"readAll", "showAll"}));
    EXPECT_FALSE(gestor->busy);
    EXPECT_EQ(gestor->progressDialog, nullptr);
    EXPECT_EQ(gestor->currentGroup, nullptr);
    EXPECT_EQ(pollTimer.starts, 2);

    EXPECT_FALSE(gestor->receive(tree.root));
    EXPECT_EQ(gestor->getLastError(), "Nothing to receive");
    EXPECT_FALSE(gestor->send(mainItem()));
    EXPECT_EQ(gestor->getLastError(), "No valid option");
    EXPECT_FALSE(gestor->verify(tree.child(mainItem(), "State")));
    EXPECT_EQ(gestor->getLastError(), "No valid option");
    // The three refusals above added just one dialog to the first transfer's.
    EXPECT_EQ(progress.dialogs.size(), 2u);
    EXPECT_FALSE(gestor->busy);
}

TEST_F(CGestorCore, ReceiveWaitsForARunningOperationButAPagesOwnSeriesGoesOn)
{
    makeTwoComponentInstallation();
    const TreeItemId system = tree.path({main().getDescr(), "System"});
    // A page holds busy around its own commands: Receive refuses, the
    // other commands are the page's own and go through.
    gestor->busy = true;
    EXPECT_FALSE(gestor->receive(system));
    EXPECT_EQ(gestor->getLastError(), "Wait, Automatic proces active");
    EXPECT_TRUE(progress.dialogs.empty());
    // Send gets past the busy check and fails only for want of a connection. It must leave busy
    // set, since the flag belongs to the page that raised it.
    EXPECT_FALSE(gestor->send(system));
    EXPECT_EQ(gestor->getLastError(), "Not connected");
    EXPECT_TRUE(gestor->busy);
    gestor->busy = false;

    // A command dispatched while an operation waits is refused.
    pump.onYield = [this, system] {
        pump.onYield = nullptr;
        EXPECT_FALSE(gestor->send(system));
        EXPECT_EQ(gestor->getLastError(), "Wait, Automatic proces active");
        EXPECT_FALSE(gestor->newInstallation("KX100", "2"));
        EXPECT_FALSE(gestor->removeComponent(0));
        gestor->closeInstallation();
    };
    {
        COperationFrame frame(*gestor);
        // The step yields to the pump, which runs the handler above while the frame holds busy.
        gestor->stepProgress(1, "");
    }
    // The one component besides the main panel is still there, so neither the removal nor the
    // close, which returns no result to check, took effect.
    EXPECT_EQ(gestor->installation.getComponentCount(), 1);
}

TEST_F(CGestorCore, AboutTextFromTheBrandingSettings)
{
    std::string about;
    gestor->getAboutText(about);
    // The folder holds no config.xml: the texts are those the program ships.
    EXPECT_EQ(about, " version: 1.06\n\nProgramming, checking and watching of intrusion-alarm control panels.\n\n"
                     "Kestrin\n\nPhone: \nemail: \nWebsite: ");
    // Saving writes the default texts out too, so each branding key appears in a file that did not
    // exist before.
    ASSERT_TRUE(gestor->saveConfig()) << gestor->getLastError();
    std::ifstream in(path("config.xml"));
    std::stringstream text;
    text << in.rdbuf();
    for (const char* key : {"nom-programa", "about", "empresa", "direccio", "telefon", "email", "website"})
        EXPECT_NE(text.str().find(std::string("<") + key + ">"), std::string::npos) << key;
}

TEST_F(CGestorCore, AnswersTheMainWindowsQuestionsAboutTheCurrentComponent)
{
    makeTwoComponentInstallation();
    EXPECT_TRUE(gestor->hasFlashGroups());
    CModel* expander = gestor->installation.getComponent(0);
    gestor->showItem(tree.child(tree.root, expander->getDescr()));
    EXPECT_EQ(gestor->hasFlashGroups(), expander->getFlashGroupCount() > 0);

    // With nothing selected, the coverage question falls back to the main component and leaves it
    // selected.
    gestor->currentComponent = nullptr;
    ASSERT_TRUE(gestor->hasCoverage());
    EXPECT_EQ(gestor->currentComponent, &main());
    // The value is hexadecimal: 4B is 4 * 16 + 11 = 75. Until the received flag is set the level
    // stays -1, even though the code already holds a value.
    main().getState().getCoverageCode().setValue("00004B");
    EXPECT_EQ(gestor->getCoverageLevel(), -1) << "before the panel sent it";
    main().getState().setCoverageReceived(true);
    EXPECT_EQ(gestor->getCoverageLevel(), 75);
}

} // namespace
