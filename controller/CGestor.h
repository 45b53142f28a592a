#pragma once
// The installation controller: owns the open installation, the settings, the
// panel link and protocol, the communications log and the tree index, keeps
// the installation tree and the editing page in step with the installation,
// and carries out every command of the main window and of the pages.
//
// The windows lend it their controls through small interfaces (tree, page,
// timers, progress dialogs, prompts, log pane, event pump) before initGui;
// it never frees them. Every operation returns bool and leaves its text in
// the last error.

#include "controller/CTreeIndex.h"
#include "controller/IConnectionListener.h"
#include "controller/IPage.h"
#include "controller/IPrompt.h"
#include "controller/ITreeView.h"
#include "document/CConfig.h"
#include "document/CInstalacio.h"
#include "link/CLink.h"
#include "link/CLog.h"
#include "link/CProtocol.h"
#include "link/ProtocolCodes.h"
#include "platform/IClock.h"
#include "platform/IEventPump.h"
#include "platform/ILogSink.h"
#include "platform/IProgress.h"
#include "platform/ITimer.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCodi;
class CGrup;
class CFlashGrup;
class CFitxer;
class CMemoryReplies;
class CModel;
class CPanelLlegenda;
class COperationFrame;

// The pop-up menu of a tree item.
enum TreeMenuKind {
    MenuNone = 0,
    MenuProgramming = 1,
    MenuInstallation = 2,
    MenuReceiveOnly = 3,
    MenuComponent = 4
};

class CGestor {
public:
    // prompt shows the settings error when config.xml cannot be read (none: not shown).
    explicit CGestor(IPrompt* prompt = nullptr);
    ~CGestor();
    CGestor(const CGestor&) = delete;
    CGestor& operator=(const CGestor&) = delete;

    // ---- life and start-up ----
    // Once, after the controls below have been lent: tree images, tree index,
    // protocol bound to the link, timers and event pump handed on.
    void initGui();
    const std::string& getLastError() const { return lastError; }
    bool isModified();
    // Advances the running operation's dialog by n steps (yields when there is
    // none); false after Cancel, with "Aborted by user".
    bool stepProgress(int n, const std::string& text);
    // Steps that receiving (true) or sending (false) the item takes; -1 when
    // the item cannot be transferred.
    int countSteps(TreeItemId item, bool receive);
    int countGroupCodes(CGrup* group, bool receive);
    void getAboutText(std::string& text);
    bool saveConfig();

    // ---- timers ----
    void onLinkTimer();
    // False when the connection has just been closed (third failed tick).
    bool onPollTimer();

    // ---- tree and page ----
    // Code groups whose values are the installer's names of a component's
    // zones, areas, outputs and users; null where the component has none.
    struct AliasGroups {
        CGrup* zones = nullptr;
        CGrup* areas = nullptr;
        CGrup* outputs = nullptr;
        CGrup* users = nullptr;
    };
    // Those of the component, as the tree building found them; none for a
    // component the tree does not show.
    AliasGroups aliasGroupsOf(const CModel* component) const;
    void rebuildTree();
    void addComponentItems(TreeItemId parent, CModel* component);
    // A component's label in the tree: its name, with a mark when frames
    // may not reach it (the mark is no part of the name).
    static std::string treeLabel(const CModel& component);
    void addGroupItems(TreeItemId parent, CGrup* group);
    void addFlashGroupItem(TreeItemId parent, CFlashGrup* flashGroup);
    void addStatePages(TreeItemId parent, CModel* component);
    void showItem(TreeItemId item);
    void commitAndClearPage();
    TreeMenuKind getItemMenuKind(TreeItemId item);
    CModel* getItemComponent(TreeItemId item);

    // ---- installation and components ----
    bool newInstallation(const std::string& model, const std::string& version);
    void closeInstallation();
    bool addComponent(const std::string& model, const std::string& version, const std::string& busDir);
    bool removeComponent(int index);
    bool resetValues(TreeItemId item);

    // ---- installation files ----
    bool saveInstallation();
    bool saveInstallationAs(const std::string& path);
    bool loadInstallation(const std::string& path);
    bool openInstallation(const std::string& path);
    bool exportText(const std::string& path);
    bool installationToXml(std::string& text);
    bool componentToXml(CModel* component, std::string& text);
    bool installationToText(std::string& text);
    bool componentToText(CModel* component, std::string& text);

    // ---- connection ----
    bool configureLink();
    bool needsLinkSettings();
    bool setConnectionSettings(int type, int comPort, const std::string& phone, bool callback,
                               bool special, const std::string& host, int tcpPort);
    bool connect();
    bool disconnect();
    bool isConnected() const { return connected; }

    // ---- programming transfer ----
    bool receive(TreeItemId item);
    bool send(TreeItemId item);
    bool verify(TreeItemId item);
    // The keypad bar's group of the main panel.
    bool receiveGroup(CGrup* group);
    bool sendGroup(CGrup* group);
    bool receiveGroupTree(CGrup* group, bool verify);
    bool sendGroupTree(CGrup* group);
    bool receiveGroupBlock(CGrup* group, bool verify);
    bool sendGroupBlock(CGrup* group);
    bool receiveCode(CCodi* code, bool verify);
    bool sendCode(CCodi* code);
    bool resolveCodeAddress(const std::string& destination, CCodi* code);
    // The two halves of the lookup: the panel's descriptor for the code's
    // keypad address, and the place it gives, refused (with the code left as
    // it was) when the code cannot live there.
    bool askCodePlace(const std::string& destination, CCodi* code, unsigned char* descriptor);
    bool takeCodePlace(CCodi* code, const unsigned char* descriptor);
    // A block lies where its first code lies: at its address, or where the
    // panel's lookup places it; false, naming the group, where neither gives
    // a place the frames reach, or where the block so placed is too large
    // (the first code then left as it was).
    bool placeBlock(CGrup* group, const std::string& destination);
    bool lookUpBlockPlace(CGrup* group, const std::string& destination);
    // Where a block group is written: its own bus address, else its component.
    std::string blockWriteDestination(CGrup* group);

    // ---- flash transfer ----
    bool sendFlashGroup(CFlashGrup* flashGroup);
    bool sendFlashFile(CFlashGrup* flashGroup, CFitxer* file);
    bool receiveFlashTable(CFlashGrup* flashGroup, bool verify);

    // ---- events ----
    bool receiveEvents();

    // ---- live state ----
    // localShortcut: on a Local link take the state reply already received.
    bool readState(bool localShortcut);
    bool receiveOutputStates();
    bool receiveRelayStates();
    bool receiveAnalogMeasures();
    bool receiveWirelessState();
    // A live page (State and its pages) just shown while connected: what it
    // shows is asked of the panel at once and the page redrawn, instead of
    // waiting for the next refresh. True with nothing to do for other items;
    // false, with "Not connected", for a live page without a connection.
    bool readShownPage(TreeItemId item);

    // ---- remote commands ----
    // mask: bit j of byte i stands for zone 8 * i + j + 1 (two bytes).
    bool toggleZoneBypass(const std::vector<unsigned char>& mask, int zoneCount);
    // mask: bit i stands for area i + 1.
    bool armAreas(unsigned char mask, bool arm);
    bool setOutput(int output, bool on);
    bool setRelay(int relay, bool on);
    bool sendPhoneTest();
    // The current component's clock := clock (hour, minute, second, day,
    // month, year - 2000); null takes the computer's local time.
    bool setDateTime(const unsigned char* clock = nullptr);

    // ---- panel-wide commands ----
    bool apply(TreeItemId item);
    bool deepFactoryReset();
    bool flashToEeprom();
    bool eepromToFlash();
    bool hasFlashGroups();
    bool hasCoverage();
    // The level the current component's panel reported, 0 to 100; -1 when
    // there is none to show.
    int getCoverageLevel();

    // ---- members (in the order they are built) ----
    CTreeIndex treeIndex;
    CProtocol protocol;
    bool connected = false;
    // Next live-page refresh: false the state, true outputs and relays.
    bool pollToggle = false;
    std::string lastError;
    // Addressed by panel requests; null means the main component.
    CModel* currentComponent = nullptr;
    CGrup* currentGroup = nullptr;
    int treeIcons[TreeImageCount] = {0, 1, 2, 3, 4, 5, 6};
    // A live page (State, General, Graphic) is shown.
    bool monitoring = false;
    // The item whose page is shown; NoTreeItem when the page is empty.
    TreeItemId shownItem = NoTreeItem;
    CInstalacio installation;
    CLink link;
    CLog log;
    CConfig config;

    // Lent by the window layer; never freed here.
    ITreeView* treeCtrl = nullptr;
    ITimer* pollTimer = nullptr;
    ITimer* linkTimer = nullptr;
    std::string installationName;
    IPage* panelEdit = nullptr;
    CPanelLlegenda* panelLlegenda = nullptr;
    // Dialog of the running operation; a page running several commands in a
    // row may lend its own here for their duration.
    IProgress* progressDialog = nullptr;
    IEventPump* app = nullptr;
    IProgressFactory* progressFactory = nullptr;
    IPrompt* prompt = nullptr;
    // Told whenever the connection opens or closes.
    IConnectionListener* connectionListener = nullptr;
    // Every wait of the controller; the real clock unless a test lends another.
    IClock* clock = nullptr;

    int progressCount = 0;
    // An operation that talks to the panel is running (also raised by a page
    // around its own series of commands).
    bool busy = false;
    std::string topGroupName;
    // The alias groups the tree building found, per component: each
    // component's pages name its zones, areas, outputs and users by its own.
    std::map<const CModel*, AliasGroups> componentAliases;
    // Where the tree building puts the alias groups it finds; null outside it.
    AliasGroups* buildingAliases = nullptr;

private:
    friend class COperationFrame;

    // True (with "Wait, Automatic proces active") when a command arrives while
    // an operation of the controller is running: a window event dispatched
    // during one of its waits. A page that raised busy itself around its own
    // commands is not refused, nor is a call the running operation makes
    // itself through nested(). Every top-level command that talks to the
    // panel or replaces records starts with it.
    bool refuseWhileBusy();
    // Runs one top-level command as a step of the running operation.
    template <typename Call>
    auto nested(Call call)
    {
        allowNested = true;
        auto result = call();
        allowNested = false;
        return result;
    }
    // The protocol stops itself when the link reports the connection lost;
    // the controller then closes the link and is no longer connected.
    void closeIfConnectionLost();
    // Tells the listener when the connected state differs from what it was
    // last told. Called after every change of connected; Connect raises the
    // flag before its login, and tells only once the login succeeded. An end
    // of the connection also forgets the live state.
    void announceConnection();
    // False, with "Not connected", when no panel connection is open.
    bool requireConnection();
    // The item is the State item or one of its pages.
    bool isLivePage(TreeItemId item);
    // Every component's live state waits again for a panel to report it
    // (the values stay, as the file holds them); a live page shown is
    // redrawn so.
    void forgetLiveState();
    // The main component when none is current.
    CModel* targetComponent();
    // Whether frames may go to the component: its bus address names one
    // station. A file may hold any hexadecimal address; such a component
    // stays in the installation, marked in the tree, and nothing is sent to
    // it until it is removed and added again at its station.
    static bool isAddressable(const CModel* component);
    // A component as the installer knows it: its name, else its model.
    static std::string componentName(const CModel& component);
    // Why nothing goes to the owner's bus address.
    static std::string noStationText(const std::string& owner, const std::string& busDir);
    // False, with a text naming the component and its address, when frames
    // may not go to it.
    bool mayAddress(const CModel* component);
    // The same for a group or flash group of the model with a bus address of
    // its own (empty: the component's, not checked here).
    bool mayAddressOwnBusDir(const std::string& busDir, const std::string& owner);
    // Writes to the log why nothing will go to the component, when so.
    void logUnaddressable(const CModel* component);
    // The target component of a request: null, with the last error, when no
    // connection is open or frames may not go to it.
    CModel* addressedComponent();
    // Abort check between steps: the dialog's Cancel, or a yield without one.
    bool checkAbort();
    void postponePoll();
    void sleep(int milliseconds);
    // Empties the tree, the index and the page before the records they point
    // at change.
    void clearTreeAndPage();
    void clearAliasGroups();
    // The destination of single-code requests: the current group's own bus
    // address, else the current component's.
    std::string codeDestination();
    bool connectBody(COperationFrame& frame);
    // The bytes of the station's memory its model lists, where it is read to
    // bring the line back: asked whenever a probe goes out, so that they are
    // those of the installation as it stands.
    std::vector<CProtocol::MemoryPlace> probePlacesOf(unsigned char station);
    bool sendFactoryControl(unsigned char controlCode);
    // First checks of a transfer counted beforehand: false, with its text,
    // when it has no step or another operation is running.
    bool mayStart(int steps, const char* nothingText);
    // Frames may go to the item's component (the main panel for an item of
    // none); false, naming it, otherwise.
    bool mayAddressItem(TreeItemId item);
    // Frames may go to the group's own bus address, where it has one.
    bool mayAddressGroup(CGrup* group);
    // A group the keypad bar hands over: its own bus address, else the main
    // panel's.
    bool mayAddressGroupOrMain(CGrup* group);
    // The common start of Receive, Verify and Send on a tree item, inside
    // their frame: the dialog lent to the protocol, the item's component
    // addressed, the reply queue emptied.
    void beginItemTransfer(COperationFrame& frame, TreeItemId item, const std::string& title, int steps);
    // Receive (verify false) or Verify of a group or flash group item.
    bool receiveProgramming(TreeItemId item, bool verify);
    // Whether every value a Send of the group tree writes can go to the
    // panel, before its first write: false, with the text naming the first
    // code that cannot. Codes without an address are placed by the panel
    // first, as their type comes with the place.
    bool checkSendable(CGrup* group);
    // Receive's branches for the live-state items and the event list; they run
    // inside Receive's frame (the event branch replaces its dialog).
    bool receiveStateItem(TreeItemId item);
    bool receiveEventsItem(TreeItemId item, COperationFrame& frame);
    // Live reads, block groups, event download and flash transfer: a reply
    // counts only when it echoes the memory address (or flash block) of its
    // own request; replies to other requests are dropped.
    bool waitMemoryReply(int address, unsigned char command1, unsigned char command2,
                         unsigned char command3 = CommandCode::None);
    // The last wait of the protocol that failed ended by the user's Cancel.
    bool waitCancelled() const;
    // How the collection of a read's replies ended.
    enum class Collected {
        Whole,      // every byte asked for
        Stopped,    // a wait failed (time-out, line lost): the bytes up to the first gap
        Disagreed,  // two replies gave the same bytes different values: nothing kept,
                    // the rest of the answers let go before the next request
        Cancelled,  // Cancel: the bytes up to the first gap, "Aborted by user"
    };
    // The data of the replies to the memory read just sent, of wanted bytes
    // whose first byte lies at offset, put together as the station numbers
    // its replies (CMemoryReplies); bytes is cut to those held.
    Collected collectMemoryReplies(int address, int offset, int wanted, std::vector<unsigned char>& bytes,
                                   unsigned char command1, unsigned char command2 = CommandCode::None,
                                   unsigned char command3 = CommandCode::None);
    // Whether the station the last request went to is known to number the
    // replies of a read, as this connection has seen it.
    bool& repliesNumberedBy(unsigned char station) { return numberedStations[station]; }
    // Once a read holds every byte, the replies the line brought meanwhile
    // and, where the panel answered the request after the acknowledgement
    // wait, the rest of its answer to the repeat (CMemoryReplies::
    // takeAfterwards): false when one echoing the address read shows that a
    // copy was taken for a part of the read, or that the two answers differ.
    bool repliesStayWhole(CMemoryReplies& replies, int address, unsigned char command1, unsigned char command2,
                          unsigned char command3);
    // Where a read stands after its last reply.
    enum class ReadState {
        Open,      // bytes still to come (a late part may have opened a gap)
        Whole,     // every byte, and nothing that came meanwhile doubts it
        Distrusted // a copy was taken for a part, or the answers differ: the line cleared
    };
    ReadState settleRead(CMemoryReplies& replies, int address, unsigned char command1,
                         unsigned char command2 = CommandCode::None, unsigned char command3 = CommandCode::None);
    // A memory reply's first two parameter bytes echo the address read.
    static bool echoesAddress(const unsigned char* data, int count, int address);
    // A read whose replies disagree is not trusted: what is left of it on
    // the line is dropped, what is still to come of its answers is let go
    // before the next request, and the log says why. The caller that gives
    // up on it says so in the last error; one that reads again and succeeds
    // leaves the last error as it was.
    void distrustRead();
    bool waitFlashReply(int block);
    // The data of the replies to one flash read from firstBlock on, without
    // its first skip bytes, up to wanted bytes; the first wait that fails
    // ends the collection. stepEach advances the dialog after every reply
    // that leaves it incomplete (Cancel there ends it as Cancelled).
    Collected collectFlashBlocks(int firstBlock, int skip, int wanted, std::vector<unsigned char>& bytes,
                                 bool stepEach);
    // The replies of a live read of wanted bytes at a RAM address; false
    // (with its text) when they disagree or the user cancels. bytes holds
    // what came, none when the panel did not answer.
    bool liveReplies(int address, int wanted, std::vector<unsigned char>& bytes);
    bool receiveSwitchStates(bool relays);
    bool setSwitch(int index, bool on, bool relay);
    // setDateTime for the component given, whichever is current.
    bool setClockOf(CModel* component, const unsigned char* clockBytes);
    // One request of the event download; false when it could not be sent.
    // received: the records that arrived whole, decoded and added.
    bool receiveEventChunk(CModel* component, int slots, int& received, Collected& end);
    // Where a flash group's frames go: its own bus address, else its
    // component's; false, naming whose address, when that names no station
    // or no connection is open.
    bool flashDestination(CFlashGrup* flashGroup, std::string& destination);
    bool sendFlashBlock(const std::string& destination, int block, const unsigned char* data, int count);
    // The selected files of a file group, each with the bytes that go to
    // its flash (after the header of a ROM image), in file order.
    using FlashFileImages = std::vector<std::pair<CFitxer*, std::vector<unsigned char>>>;
    // Reads every selected file as it is on disk now; false, with why and
    // nothing erased, at the first that cannot be written.
    bool readFlashFiles(CFlashGrup* flashGroup, FlashFileImages& images);
    bool readFlashFile(CFlashGrup* flashGroup, CFitxer* file, std::vector<unsigned char>& payload);
    // Erases each file's page and writes the bytes read for it.
    bool writeFlashFiles(CFlashGrup* flashGroup, const FlashFileImages& images);
    bool writeFlashFile(CFlashGrup* flashGroup, CFitxer* file, const std::vector<unsigned char>& payload);
    bool waitAfterErase(int pauseSlices);
    // Bypass, arm and disarm: their frames under their own dialog, then the
    // state and the outputs read back.
    template <typename Build>
    bool sendStateCommand(int frames, Build build);
    void closeAfterFailedConnect();

    // Controller operations running now (frames on the stack).
    int frameDepth = 0;
    // Set by nested() for the one call it makes; taken by refuseWhileBusy.
    bool allowNested = false;
    // What the connection listener was last told.
    bool announcedConnected = false;
    // Stations of this connection whose replies were seen to carry the
    // offset of their own first byte.
    std::map<unsigned char, bool> numberedStations;
};
