#pragma once
// The main window: menus, toolbar, status bar, the installation tree beside
// the editing page and its legend, the keypad bar place, the communications
// log pane and the two timers. It only routes: every command becomes one call
// on the controller, whose result it shows. It also lends the controller its
// controls through the controller's small interfaces.

#include "app/CommandRule.h"
#include "app/WxEventPump.h"
#include "app/WxLogSink.h"
#include "app/WxProgressFactory.h"
#include "app/WxPrompt.h"
#include "app/WxTimer.h"
#include "app/WxTreeView.h"
#include "controller/IConnectionListener.h"

#include <wx/frame.h>
#include <wx/treectrl.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

class CGestor;
class CPanelEdit;
class CPanelKeyPad;
class CPanelLlegenda;
class IClock;
class wxMenu;
class wxPanel;
class wxSplitterWindow;
class wxTextCtrl;
class wxTimer;
class wxTimerEvent;
class wxToolBar;

// Window and command ids, drawn at start-up in this order.
extern const wxWindowID ID_MENU_QUIT;
extern const wxWindowID ID_MENU_ABOUT;
extern const wxWindowID ID_MENU_NEW;
extern const wxWindowID ID_MENU_OPEN;
extern const wxWindowID ID_MENU_SAVE;
extern const wxWindowID ID_MENU_SAVE_AS;
extern const wxWindowID ID_MENU_EXPORT;
extern const wxWindowID ID_MENU_CLOSE;
extern const wxWindowID ID_MENU_ADD_COMPONENT;
extern const wxWindowID ID_MENU_REMOVE_COMPONENT;
extern const wxWindowID ID_MENU_CONFIGURE;
extern const wxWindowID ID_MENU_CONNECT;
extern const wxWindowID ID_MENU_RECEIVE;
extern const wxWindowID ID_MENU_SEND;
extern const wxWindowID ID_POPUP_RENAME_COMPONENT;
extern const wxWindowID ID_TREE;
extern const wxWindowID ID_TIMER_LINK;
extern const wxWindowID ID_TIMER_POLL;
extern const wxWindowID ID_TOOL_RECEIVE;
extern const wxWindowID ID_TOOL_SEND;
extern const wxWindowID ID_TOOL_APPLY;
extern const wxWindowID ID_TOOL_CONNECT;
extern const wxWindowID ID_TOOL_DISCONNECT;
extern const wxWindowID ID_TOOL_NEW;
extern const wxWindowID ID_TOOL_OPEN;
extern const wxWindowID ID_TOOL_SAVE;
extern const wxWindowID ID_TOOL_SAVE_AS;
extern const wxWindowID ID_TOOL_ADD_COMPONENT;
extern const wxWindowID ID_TOOL_REMOVE_COMPONENT;
extern const wxWindowID ID_TOOL_CONFIGURE;
extern const wxWindowID ID_TOOL_CLOSE;
extern const wxWindowID ID_TOOL_QUIT;
extern const wxWindowID ID_TOOL_VERIFY;
extern const wxWindowID ID_TOOL_KEYPAD;
extern const wxWindowID ID_TOOL_LOG;
extern const wxWindowID ID_TOOL_RESET_VALUES;
extern const wxWindowID ID_TOOL_DEEP_FACTORY_RESET;
extern const wxWindowID ID_TOOL_EEP_TO_FLASH;
extern const wxWindowID ID_TOOL_FLASH_TO_EEP;
extern const wxWindowID ID_RECENT_1;
extern const wxWindowID ID_RECENT_2;
extern const wxWindowID ID_RECENT_3;
extern const wxWindowID ID_RECENT_4;

class MyFrame : public wxFrame, public IConnectionListener {
public:
    MyFrame(wxWindow* parent, const wxString& title);
    ~MyFrame() override;

    // Attaches the controller (owned from now on): icon, title, recent items.
    void setGestor(CGestor* controller);
    // Lends the controller the tree, page, legend, log pane, timers, dialogs
    // and event pump; then the controller sets itself up for them.
    void lendControls();
    IPrompt* getPrompt() { return &prompt; }

    void buildInstallationMenu(wxMenu* menu);
    void setConnected(bool on);
    // The controller opened or closed the connection: tools, menus and title
    // follow at once, on whatever road it happened.
    void connectionChanged(bool on) override;
    void setInstallationOpen(bool open);
    void updateTitle();
    wxTreeItemId getTreeSelection() const;
    // Opens an installation file and shows the result (start-up argument,
    // open dialog and recent items).
    void openInstallation(const std::string& path);

    // The waits of the Apply command; the real clock unless a test lends one.
    void setClock(IClock* waitClock) { clock = waitClock; }

    CGestor* getGestor() const { return gestor; }
    bool isConnected() const { return connected; }
    bool isInstallationOpen() const { return installationOpen; }
    const wxString& getTitleBase() const { return titleBase; }
    wxTreeCtrl* getTree() const { return tree; }
    CPanelEdit* getPanelEdit() const { return panelEdit; }
    CPanelLlegenda* getLegend() const { return legend; }
    CPanelKeyPad* getKeyPad() const { return keyPad; }
    wxTextCtrl* getLogPane() const { return logPane; }
    wxSplitterWindow* getOuterSplitter() const { return outerSplitter; }
    wxTimer* getLinkTimer() const { return linkTimer; }
    wxTimer* getPollTimer() const { return pollTimer; }
    // The pop-up menu of the selected tree item; null for an item without one.
    std::unique_ptr<wxMenu> createItemMenu();
    // An operation is running: a command of this window, or one the
    // controller or a page started.
    bool isBusy() const;

private:
    // Marks a command handler on the stack. Commands that arrive during its
    // waits (the toolkit dispatches events while an operation waits) find the
    // window busy and are put off; they, a selection change and a close are
    // carried out once the last one ends.
    class CommandScope {
    public:
        explicit CommandScope(MyFrame* frame);
        ~CommandScope();

    private:
        MyFrame* frame;
    };

    void buildMenuBar();
    void buildToolBar();
    void showError();
    void showInformation(const wxString& message);
    bool confirm(const std::string& message, const std::string& caption);
    void closeConnection();
    // Disconnect under the busy cursor; the controller's result.
    bool endSession();
    using Handler = void (MyFrame::*)(wxCommandEvent&);
    // A command chosen in a menu that may end the session: true when it was
    // put off until the menu is gone (handler then runs with the event, if
    // the command still applies).
    bool laterIfFromMenu(wxCommandEvent& event, Handler handler);
    // A command that arrived while an operation runs (a command's, or the
    // poll's between them): true when it was put off until the work ends,
    // to run then with the event, after those that came before it, if it
    // still applies.
    bool laterIfBusy(wxCommandEvent& event, Handler handler);
    // The handler with the event, run later only if the command's rule still
    // lets it then and, for a command on the selected item, the item is
    // still the one selected when it was clicked.
    std::function<void()> whenItsTurnComes(const wxCommandEvent& event, Handler handler);
    // False, with a line in the log that says why, when a put-off command
    // no longer applies.
    bool stillApplies(wxWindowID id, const wxTreeItemId& clickedOn);
    CommandRule::State ruleState() const;
    // Every tool and menu item enabled exactly when its command applies.
    void applyRules();
    // The tools and menus follow a connection the controller closed itself
    // (lost during an operation or between two).
    void followLostConnection();
    // Confirmation, then one of the panel's factory commands on the current component.
    void runFactoryCommand(const char* question, bool (CGestor::*command)());
    void showSelection();
    void afterCommands();
    void onIdleRetry(wxIdleEvent& event);

    // Installation files.
    // The page's values into the installation, before anything may drop the
    // page or ask whether the installation changed; false when the page
    // refused one (it has said why and shows the stored value again).
    bool commitPage();
    bool askSaveChanges();
    bool askMainPanelModel(std::string& model, std::string& version);
    void chooseInstallation(int index);
    bool saveInstallation();
    bool saveInstallationAs();
    // A file's name without folder and extension.
    static wxString baseName(const std::string& path);

    // Components: model, version and bus address of a component to add;
    // false when a dialog was cancelled or left empty.
    bool askNewComponent(std::string& model, std::string& version, std::string& busDir);

    // Connection.
    void configureConnection();

    // Tree pop-up menus.
    std::unique_ptr<wxMenu> createProgrammingMenu();
    std::unique_ptr<wxMenu> createInstallationMenu();
    std::unique_ptr<wxMenu> createReceiveMenu();
    std::unique_ptr<wxMenu> createComponentMenu();

    // Handlers of the event table.
    void onQuit(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);
    void onNew(wxCommandEvent& event);
    void onOpen(wxCommandEvent& event);
    void onSave(wxCommandEvent& event);
    void onSaveAs(wxCommandEvent& event);
    void onExport(wxCommandEvent& event);
    void onCloseInstallation(wxCommandEvent& event);
    void onAddComponent(wxCommandEvent& event);
    void onRemoveComponent(wxCommandEvent& event);
    void onRenameComponent(wxCommandEvent& event);
    void onRecent1(wxCommandEvent& event);
    void onRecent2(wxCommandEvent& event);
    void onRecent3(wxCommandEvent& event);
    void onRecent4(wxCommandEvent& event);
    void onConfigure(wxCommandEvent& event);
    void onConnect(wxCommandEvent& event);
    void onDisconnect(wxCommandEvent& event);
    void onReceive(wxCommandEvent& event);
    void onSend(wxCommandEvent& event);
    void onVerify(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);
    void onResetValues(wxCommandEvent& event);
    void onDeepFactoryReset(wxCommandEvent& event);
    void onEepToFlash(wxCommandEvent& event);
    void onFlashToEep(wxCommandEvent& event);
    void onToggleKeyPad(wxCommandEvent& event);
    void onToggleLog(wxCommandEvent& event);
    void onTreeSelChanged(wxTreeEvent& event);
    void onTreeItemMenu(wxTreeEvent& event);
    void onLinkTimer(wxTimerEvent& event);
    void onPollTimer(wxTimerEvent& event);
    void onCloseWindow(wxCloseEvent& event);

    CGestor* gestor = nullptr;
    bool connected = false;
    bool installationOpen = false;
    // The flash tools were enabled by the connection: one made while the
    // controller reported flash groups; a disconnection clears it.
    bool flashTools = false;
    wxSplitterWindow* outerSplitter = nullptr;
    wxSplitterWindow* innerSplitter = nullptr;
    wxTextCtrl* logPane = nullptr;
    wxTreeCtrl* tree = nullptr;
    CPanelEdit* panelEdit = nullptr;
    CPanelKeyPad* keyPad = nullptr;
    CPanelLlegenda* legend = nullptr;
    wxPanel* rightPanel = nullptr;
    wxTimer* linkTimer = nullptr;
    wxTimer* pollTimer = nullptr;
    wxToolBar* toolBar = nullptr;
    wxString titleBase;

    // The controls as the controller sees them.
    std::unique_ptr<WxTreeView> treeView;
    std::unique_ptr<WxLogSink> logSink;
    std::unique_ptr<WxTimer> linkTimerView;
    std::unique_ptr<WxTimer> pollTimerView;
    WxProgressFactory progressFactory;
    WxEventPump eventPump;
    WxPrompt prompt;
    IClock* clock = nullptr;

    int commandDepth = 0;
    // A selection change that arrived while busy, shown once the work ends.
    bool selectionPending = false;
    // A close that cannot be refused, arrived while busy: carried out first
    // once the work ends.
    bool closePending = false;
    // Commands that arrived while busy, carried out in the order they came
    // once the work ends, each only if it still applies then; a close the
    // installer asked for is one of them (its questions are asked then), put
    // off once however often it came.
    std::deque<std::function<void()>> putOff;
    bool closePutOff = false;
    bool idleRetryBound = false;
    bool destroying = false;

    wxDECLARE_EVENT_TABLE();
};
