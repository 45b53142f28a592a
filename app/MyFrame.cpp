#include "app/MyFrame.h"

#include "app/ConnectionSettings.h"
#include "app/IconFile.h"
#include "app/Prompts.h"
#include "panels/toolkit/Text1252.h"
#include "app/WxProgress.h"
#include "controller/CGestor.h"
#include "controller/COperationFrame.h"
#include "model/CModel.h"
#include "model/CModelList.h"
#include "model/Helpers.h"
#include "panels/toolkit/ChosenFile.h"
#include "panels/toolkit/ImageFile.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/programming/CPanelKeyPad.h"
#include "panels/programming/CPanelLlegenda.h"
#include "link/CLink.h"
#include "platform/SystemClock.h"

#include <wx/bitmap.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

// Drawn here, before the event table below, so that the table sees their
// values whatever the order in which the program's files start up.
const wxWindowID ID_MENU_QUIT = wxNewId();
const wxWindowID ID_MENU_ABOUT = wxNewId();
const wxWindowID ID_MENU_NEW = wxNewId();
const wxWindowID ID_MENU_OPEN = wxNewId();
const wxWindowID ID_MENU_SAVE = wxNewId();
const wxWindowID ID_MENU_SAVE_AS = wxNewId();
const wxWindowID ID_MENU_EXPORT = wxNewId();
const wxWindowID ID_MENU_CLOSE = wxNewId();
const wxWindowID ID_MENU_ADD_COMPONENT = wxNewId();
const wxWindowID ID_MENU_REMOVE_COMPONENT = wxNewId();
const wxWindowID ID_MENU_CONFIGURE = wxNewId();
const wxWindowID ID_MENU_CONNECT = wxNewId();
const wxWindowID ID_MENU_RECEIVE = wxNewId();
const wxWindowID ID_MENU_SEND = wxNewId();
const wxWindowID ID_POPUP_RENAME_COMPONENT = wxNewId();
const wxWindowID ID_TREE = wxNewId();
const wxWindowID ID_TIMER_LINK = wxNewId();
const wxWindowID ID_TIMER_POLL = wxNewId();
const wxWindowID ID_TOOL_RECEIVE = wxNewId();
const wxWindowID ID_TOOL_SEND = wxNewId();
const wxWindowID ID_TOOL_APPLY = wxNewId();
const wxWindowID ID_TOOL_CONNECT = wxNewId();
const wxWindowID ID_TOOL_DISCONNECT = wxNewId();
const wxWindowID ID_TOOL_NEW = wxNewId();
const wxWindowID ID_TOOL_OPEN = wxNewId();
const wxWindowID ID_TOOL_SAVE = wxNewId();
const wxWindowID ID_TOOL_SAVE_AS = wxNewId();
const wxWindowID ID_TOOL_ADD_COMPONENT = wxNewId();
const wxWindowID ID_TOOL_REMOVE_COMPONENT = wxNewId();
const wxWindowID ID_TOOL_CONFIGURE = wxNewId();
const wxWindowID ID_TOOL_CLOSE = wxNewId();
const wxWindowID ID_TOOL_QUIT = wxNewId();
const wxWindowID ID_TOOL_VERIFY = wxNewId();
const wxWindowID ID_TOOL_KEYPAD = wxNewId();
const wxWindowID ID_TOOL_LOG = wxNewId();
const wxWindowID ID_TOOL_RESET_VALUES = wxNewId();
const wxWindowID ID_TOOL_DEEP_FACTORY_RESET = wxNewId();
const wxWindowID ID_TOOL_EEP_TO_FLASH = wxNewId();
const wxWindowID ID_TOOL_FLASH_TO_EEP = wxNewId();
const wxWindowID ID_RECENT_1 = wxNewId();
const wxWindowID ID_RECENT_2 = wxNewId();
const wxWindowID ID_RECENT_3 = wxNewId();
const wxWindowID ID_RECENT_4 = wxNewId();

namespace {

const wxWindowID* const RecentIds[4] = {&ID_RECENT_1, &ID_RECENT_2, &ID_RECENT_3, &ID_RECENT_4};

// The title while no installation is open, once one was.
const char* const NoInstallationTitle = "Kestrin";

// Position of the separator in front of which the recent items go.
constexpr int RecentPosition = 10;

// After the reason a settings file could not be written at the end.
const char* const SettingsNotKeptText =
    "The recent installations and the connection settings of this session are not kept.";

struct MenuEntry {
    const char* text;
    const char* help;
    const wxWindowID* id;   // null for a separator
};

const MenuEntry InstallationMenu[] = {
    {"&New...", "Creates a new installation", &ID_MENU_NEW},
    {"&Open...", "Open an existent installation", &ID_MENU_OPEN},
    {"&Save", "Save the installation", &ID_MENU_SAVE},
    {"S&ave as...", "Save the installation with a different name", &ID_MENU_SAVE_AS},
    {"&Export programing...", "Exports programing codes to a printable text file.", &ID_MENU_EXPORT},
    {"&Close", "Close the installation", &ID_MENU_CLOSE},
    {nullptr, nullptr, nullptr},
    {"A&dd Component...", "Adds a bus component to the current installation", &ID_MENU_ADD_COMPONENT},
    {"&Remove Component...", "Removes a bus component from the current installation", &ID_MENU_REMOVE_COMPONENT},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
    {"&Quit\tAlt+F4", "Quit the application", &ID_MENU_QUIT},
};

struct ToolEntry {
    const wxWindowID* id;   // null for a separator
    const char* label;
    const char* bitmap;
    const char* help;
    wxItemKind kind;
};

const ToolEntry Tools[] = {
    {&ID_TOOL_NEW, "New installation", "icons/toolbar/filenew.png", "Creates a new installation", wxITEM_NORMAL},
    {&ID_TOOL_OPEN, "Open installation", "icons/toolbar/fileopen.png", "Open an existent installation",
     wxITEM_NORMAL},
    {&ID_TOOL_SAVE, "Save installation", "icons/toolbar/filesave.png", "Save the installation", wxITEM_NORMAL},
    {&ID_TOOL_SAVE_AS, "Save installation as", "icons/toolbar/filesaveas.png",
     "Save the installation with a different name", wxITEM_NORMAL},
    {&ID_TOOL_ADD_COMPONENT, "A&dd Component...", "icons/toolbar/edit_add.png",
     "Adds a bus component to the current installation", wxITEM_NORMAL},
    {&ID_TOOL_REMOVE_COMPONENT, "&Remove Component...", "icons/toolbar/edit_remove.png",
     "Removes a bus component from the current installation", wxITEM_NORMAL},
    {&ID_TOOL_CLOSE, "&Close", "icons/toolbar/fileclose.png", "Close the installation", wxITEM_NORMAL},
    {nullptr, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
    {&ID_TOOL_CONFIGURE, "&Configure...", "icons/toolbar/configure.png", "Configures the connections",
     wxITEM_NORMAL},
    {&ID_TOOL_CONNECT, "Connect", "icons/toolbar/connect_creating.png", "Connect", wxITEM_NORMAL},
    {&ID_TOOL_DISCONNECT, "Disconnect", "icons/toolbar/connect_no.png", "Disconnect", wxITEM_NORMAL},
    {&ID_TOOL_RECEIVE, "Receive", "icons/toolbar/download.png", "Receive data from central panel", wxITEM_NORMAL},
    {&ID_TOOL_SEND, "Send", "icons/toolbar/upload.png", "Send data to the central panel", wxITEM_NORMAL},
    {&ID_TOOL_APPLY, "Apply", "icons/toolbar/rebuild.png", "Apply Programming", wxITEM_NORMAL},
    {&ID_TOOL_VERIFY, "Verify", "icons/toolbar/ok.png",
     "Verifies configuration receiving it and comparing with local values", wxITEM_NORMAL},
    {&ID_TOOL_RESET_VALUES, "Reset values (soft)", "icons/toolbar/undo.png",
     "Restore codes with default values (soft)", wxITEM_NORMAL},
    {&ID_TOOL_DEEP_FACTORY_RESET, "Deep Factory programming (hard)", "icons/toolbar/EepReset.png",
     "Reset programming with factory defaults (hard)", wxITEM_NORMAL},
    {&ID_TOOL_EEP_TO_FLASH, "Eep values to Flash", "icons/toolbar/flash.png", "Eep values to Flash",
     wxITEM_NORMAL},
    {&ID_TOOL_FLASH_TO_EEP, "Recover Flash values to Eeprom", "icons/toolbar/flash2eep.png", "Flash values to Eep",
     wxITEM_NORMAL},
    {&ID_TOOL_KEYPAD, "KeyPad", "icons/toolbar/kcalc.png", "Shows KeyPad for a quick programming", wxITEM_CHECK},
    {nullptr, nullptr, nullptr, nullptr, wxITEM_SEPARATOR},
    {&ID_TOOL_LOG, "Log", "icons/toolbar/kwrite.png", "Show a log of some program actions and comunications.",
     wxITEM_CHECK},
    {&ID_TOOL_QUIT, "Quit", "icons/toolbar/exit.png", "Quit the application", wxITEM_NORMAL},
};

} // namespace

wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_CLOSE(MyFrame::onCloseWindow)
    EVT_MENU(ID_MENU_QUIT, MyFrame::onQuit)
    EVT_MENU(ID_TOOL_QUIT, MyFrame::onQuit)
    EVT_MENU(ID_MENU_ABOUT, MyFrame::onAbout)
    EVT_MENU(ID_MENU_NEW, MyFrame::onNew)
    EVT_MENU(ID_TOOL_NEW, MyFrame::onNew)
    EVT_MENU(ID_MENU_OPEN, MyFrame::onOpen)
    EVT_MENU(ID_TOOL_OPEN, MyFrame::onOpen)
    EVT_MENU(ID_MENU_SAVE, MyFrame::onSave)
    EVT_MENU(ID_TOOL_SAVE, MyFrame::onSave)
    EVT_MENU(ID_MENU_SAVE_AS, MyFrame::onSaveAs)
    EVT_MENU(ID_TOOL_SAVE_AS, MyFrame::onSaveAs)
    EVT_MENU(ID_MENU_EXPORT, MyFrame::onExport)
    EVT_MENU(ID_MENU_CLOSE, MyFrame::onCloseInstallation)
    EVT_MENU(ID_TOOL_CLOSE, MyFrame::onCloseInstallation)
    EVT_MENU(ID_MENU_ADD_COMPONENT, MyFrame::onAddComponent)
    EVT_MENU(ID_TOOL_ADD_COMPONENT, MyFrame::onAddComponent)
    EVT_MENU(ID_MENU_REMOVE_COMPONENT, MyFrame::onRemoveComponent)
    EVT_MENU(ID_TOOL_REMOVE_COMPONENT, MyFrame::onRemoveComponent)
    EVT_MENU(ID_POPUP_RENAME_COMPONENT, MyFrame::onRenameComponent)
    EVT_MENU(ID_RECENT_1, MyFrame::onRecent1)
    EVT_MENU(ID_RECENT_2, MyFrame::onRecent2)
    EVT_MENU(ID_RECENT_3, MyFrame::onRecent3)
    EVT_MENU(ID_RECENT_4, MyFrame::onRecent4)
    EVT_MENU(ID_MENU_CONFIGURE, MyFrame::onConfigure)
    EVT_MENU(ID_TOOL_CONFIGURE, MyFrame::onConfigure)
    EVT_MENU(ID_MENU_CONNECT, MyFrame::onConnect)
    EVT_TREE_SEL_CHANGED(ID_TREE, MyFrame::onTreeSelChanged)
    EVT_MENU(ID_TOOL_CONNECT, MyFrame::onConnect)
    EVT_MENU(ID_TOOL_DISCONNECT, MyFrame::onDisconnect)
    EVT_MENU(ID_TOOL_RECEIVE, MyFrame::onReceive)
    EVT_MENU(ID_MENU_RECEIVE, MyFrame::onReceive)
    EVT_MENU(ID_TOOL_SEND, MyFrame::onSend)
    EVT_MENU(ID_MENU_SEND, MyFrame::onSend)
    EVT_MENU(ID_TOOL_APPLY, MyFrame::onApply)
    EVT_MENU(ID_TOOL_RESET_VALUES, MyFrame::onResetValues)
    EVT_MENU(ID_TOOL_DEEP_FACTORY_RESET, MyFrame::onDeepFactoryReset)
    EVT_MENU(ID_TOOL_EEP_TO_FLASH, MyFrame::onEepToFlash)
    EVT_MENU(ID_TOOL_FLASH_TO_EEP, MyFrame::onFlashToEep)
    EVT_MENU(ID_TOOL_VERIFY, MyFrame::onVerify)
    EVT_MENU(ID_TOOL_KEYPAD, MyFrame::onToggleKeyPad)
    EVT_MENU(ID_TOOL_LOG, MyFrame::onToggleLog)
    EVT_TIMER(ID_TIMER_LINK, MyFrame::onLinkTimer)
    EVT_TIMER(ID_TIMER_POLL, MyFrame::onPollTimer)
    EVT_TREE_ITEM_MENU(ID_TREE, MyFrame::onTreeItemMenu)
wxEND_EVENT_TABLE()

// ---------------------------------------------------------------------------
// Construction

MyFrame::MyFrame(wxWindow* parent, const wxString& title)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      clock(&SystemClock::instance())
{
    // Once per program; a second window must not register them again.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxInitAllImageHandlers();
    }
    buildMenuBar();

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    outerSplitter = new wxSplitterWindow(this, wxID_ANY, wxPoint(0, 0), wxSize(600, 400), wxSP_3DBORDER);
    innerSplitter = new wxSplitterWindow(outerSplitter, wxID_ANY, wxPoint(0, 0), wxSize(600, 400), wxSP_3DBORDER);
    tree = new wxTreeCtrl(innerSplitter, ID_TREE, wxPoint(0, 0), wxSize(200, 300),
                          wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);
    // The toolkit keeps a control's first size as its minimum, and the
    // splitter would then hold the sash at 200: the size only places the tree.
    tree->SetMinSize(wxDefaultSize);

    rightPanel = new wxPanel(innerSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* rightSizer = new wxBoxSizer(wxVERTICAL);
    panelEdit = new CPanelEdit(rightPanel, wxID_ANY, wxDefaultPosition, wxSize(400, 300),
                               wxVSCROLL | wxSUNKEN_BORDER, "scrolledWindow");
    rightSizer->Add(panelEdit, 1, wxEXPAND, 0);
    legend = new CPanelLlegenda(rightPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                "scrolledWindow");
    legend->Hide();
    rightSizer->Add(legend, 0, wxEXPAND, 0);
    rightPanel->SetSizer(rightSizer);

    logPane = new wxTextCtrl(outerSplitter, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_RICH2);
    logPane->Hide();

    innerSplitter->SplitVertically(tree, rightPanel, 150);
    outerSplitter->Initialize(innerSplitter);
    frameSizer->Add(outerSplitter, 1, wxEXPAND | wxALL, 1);

    keyPad = new CPanelKeyPad(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "scrolledWindow");
    frameSizer->Add(keyPad, 0, wxEXPAND | wxALL, 1);

    linkTimer = new wxTimer(this, ID_TIMER_LINK);
    pollTimer = new wxTimer(this, ID_TIMER_POLL);

    buildToolBar();
    setInstallationOpen(false);
    setConnected(false);
    toolBar->Realize();

    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0);
    SetSizer(frameSizer);
    frameSizer->SetSizeHints(this);
    // The size the window has where the desktop does not maximise it, and
    // returns to when restored: wide enough for every tool, 4:3, within the
    // screen. The sizers alone would leave it about 600 pixels wide, the
    // tools cut into the overflow arrow and the page squeezed.
    const wxSize decorations = GetSize() - GetClientSize();
    const int firstWidth = toolBar->GetBestSize().x + decorations.x;
    wxSize first(firstWidth, firstWidth * 3 / 4);
    first.DecTo(wxGetClientDisplayRect().GetSize());
    first.IncTo(GetSize());
    SetSize(first);
    Maximize(true);
    keyPad->Hide();
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);

    tree->AssignImageList(new wxImageList(16, 16, true, 1));

    treeView = std::make_unique<WxTreeView>(tree);
    logSink = std::make_unique<WxLogSink>(logPane);
    linkTimerView = std::make_unique<WxTimer>(linkTimer);
    pollTimerView = std::make_unique<WxTimer>(pollTimer);
}

MyFrame::~MyFrame()
{
    // The timers are the frame's; no tick may reach a controller being deleted.
    linkTimer->Stop();
    pollTimer->Stop();
    // Saying goodbye to the panel waits and lets the toolkit dispatch events;
    // none of them may reach this window's handlers any more.
    destroying = true;
    SetEvtHandlerEnabled(false);
    // The keypad bar outlives this destructor's body; it must not keep
    // pointing at the deleted controller.
    keyPad->setGestor(nullptr);
    delete gestor;
    gestor = nullptr;
    delete linkTimer;
    delete pollTimer;
}

void MyFrame::buildMenuBar()
{
    auto* menuBar = new wxMenuBar;
    auto* installation = new wxMenu(wxEmptyString);
    buildInstallationMenu(installation);
    menuBar->Append(installation, _("&Installation"));

    auto* connections = new wxMenu(wxEmptyString);
    connections->Append(ID_MENU_CONFIGURE, _("&Configure..."), _("Configures the connections"));
    connections->Append(ID_MENU_CONNECT, _("Connect"), _("Connect"));
    connections->Append(ID_MENU_RECEIVE, _("Receive\tF3"), _("Receive data from central panel"));
    connections->Append(ID_MENU_SEND, _("Send\tF4"), _("Send data to the central panel"));
    menuBar->Append(connections, _("&Connections"));

    auto* help = new wxMenu(wxEmptyString);
    help->Append(ID_MENU_ABOUT, _("&About\tF1"), _("Show information about this application"));
    menuBar->Append(help, _("&Help"));
    SetMenuBar(menuBar);
}

void MyFrame::buildToolBar()
{
    toolBar = CreateToolBar();
    toolBar->SetToolBitmapSize(wxSize(32, 32));
    for (const ToolEntry& tool : Tools) {
        if (tool.id == nullptr) {
            toolBar->AddSeparator();
            continue;
        }
        toolBar->AddTool(*tool.id, tool.label, IconFile::load(tool.bitmap, wxSize(32, 32)), wxNullBitmap, tool.kind,
                         tool.label, tool.help, nullptr);
    }
}

void MyFrame::buildInstallationMenu(wxMenu* menu)
{
    if (menu->GetMenuItemCount() == 0) {
        for (const MenuEntry& entry : InstallationMenu) {
            if (entry.id == nullptr) {
                menu->AppendSeparator();
            } else {
                menu->Append(*entry.id, wxGetTranslation(entry.text), wxGetTranslation(entry.help));
            }
        }
    }
    if (gestor == nullptr) {
        return;
    }
    for (const wxWindowID* id : RecentIds) {
        if (wxMenuItem* item = menu->FindItem(*id)) {
            menu->Destroy(item);
        }
    }
    for (int i = 0; i < 4; ++i) {
        const std::string path = gestor->config.getLastInstallation(i);
        if (path.empty()) {
            break;
        }
        // A '&' of the path is shown as it is, not taken as a mnemonic.
        wxString label = toWx(path);
        label.Replace("&", "&&");
        menu->Insert(RecentPosition + i, *RecentIds[i], toWx("&" + intToString(i + 1) + ". ") + label,
                     wxEmptyString);
    }
}

void MyFrame::setGestor(CGestor* controller)
{
    gestor = controller;
    keyPad->setGestor(gestor);

    const std::string iconFile = gestor->config.getOem("icono");
    wxImage image = iconFile.empty() ? ImageFile::read("icons/lock.ico", wxBITMAP_TYPE_ICO)
                                     : ImageFile::read(iconFile, wxBITMAP_TYPE_GIF);
    if (image.IsOk()) {
        // Black is transparent besides the file's own transparent colour.
        if (!iconFile.empty() && image.HasMask())
            image.Replace(0, 0, 0, image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
        else if (!iconFile.empty())
            image.SetMaskColour(0, 0, 0);
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        SetIcon(icon);
    }

    const std::string programName = gestor->config.getOem("nom-programa");
    if (!programName.empty()) {
        SetTitle(toWx(programName));
    }
    buildInstallationMenu(GetMenuBar()->GetMenu(0));
}

void MyFrame::lendControls()
{
    gestor->treeCtrl = treeView.get();
    gestor->panelLlegenda = legend;
    gestor->panelEdit = panelEdit;
    gestor->linkTimer = linkTimerView.get();
    gestor->log.setTextCtrl(logSink.get());
    gestor->pollTimer = pollTimerView.get();
    gestor->app = &eventPump;
    gestor->progressFactory = &progressFactory;
    gestor->prompt = &prompt;
    gestor->connectionListener = this;
    gestor->initGui();
}

// ---------------------------------------------------------------------------
// Window state and title

void MyFrame::setConnected(bool on)
{
    const bool changed = connected != on;
    connected = on;
    // The flash tools follow the component connected to; a connection
    // without flash groups leaves them as the last disconnection left them.
    if (!on) {
        flashTools = false;
    } else if (gestor != nullptr && gestor->hasFlashGroups()) {
        flashTools = true;
    }
    applyRules();
    if (on) {
        keyPad->enableControls();
        if (changed) {
            keyPad->connectionOpened();
        }
    } else {
        keyPad->disableControls();
    }
    // The title names the connection: it must not go on naming one that
    // ended, whichever road ended it (a command, a lost link, a refused close).
    if (changed && gestor != nullptr) {
        updateTitle();
    }
}

void MyFrame::connectionChanged(bool on)
{
    if (!destroying) {
        setConnected(on);
    }
}

void MyFrame::setInstallationOpen(bool open)
{
    installationOpen = open;
    setConnected(connected);
}

CommandRule::State MyFrame::ruleState() const
{
    CommandRule::State state;
    state.installationOpen = installationOpen;
    state.connected = connected;
    state.flashTools = flashTools;
    return state;
}

void MyFrame::applyRules()
{
    const CommandRule::State state = ruleState();
    wxMenuBar* menuBar = GetMenuBar();
    for (wxWindowID id : CommandRule::greyable()) {
        const bool on = CommandRule::applies(id, state);
        if (toolBar->FindById(id) != nullptr) {
            toolBar->EnableTool(id, on);
        }
        if (menuBar->FindItem(id) != nullptr) {
            menuBar->Enable(id, on);
        }
    }
}

void MyFrame::updateTitle()
{
    wxString title = titleBase + " - ";
    if (gestor != nullptr) {
        title += toWx(gestor->installationName);
    }
    if (!connected) {
        title += " - Connection closed";
    } else {
        switch (gestor != nullptr ? gestor->link.getType() : 0) {
        case ConnectionType::Local: title += " - Local : "; break;
        case ConnectionType::Modem: title += " - Modem : "; break;
        case ConnectionType::CSD: title += " - CSD : "; break;
        case ConnectionType::TCPIP: title += " - TCP/IP : "; break;
        case ConnectionType::GPRS: title += " - GPRS : "; break;
        case ConnectionType::CRALINK: title += " - Cra Link : "; break;
        default: break;
        }
        title += "Connected";
        if (gestor != nullptr && gestor->hasCoverage()) {
            const int level = gestor->getCoverageLevel();
            if (level >= 0) {
                title += " - Cover : " + toWx(intToString(level)) + "%";
            }
        }
    }
    title += " - QV Kestrin";
    SetTitle(wxGetTranslation(title));
}

wxTreeItemId MyFrame::getTreeSelection() const
{
    return tree->GetSelection();
}

bool MyFrame::isBusy() const
{
    return commandDepth > 0 || (gestor != nullptr && gestor->busy);
}

MyFrame::CommandScope::CommandScope(MyFrame* owner) : frame(owner)
{
    ++frame->commandDepth;
}

MyFrame::CommandScope::~CommandScope()
{
    frame->followLostConnection();
    if (--frame->commandDepth == 0) {
        frame->afterCommands();
    }
}

void MyFrame::afterCommands()
{
    if (destroying || (!selectionPending && !closePending && putOff.empty())) {
        return;
    }
    // Left for the next turn of the event loop, when no handler of this
    // window is on the stack any more.
    if (!idleRetryBound) {
        idleRetryBound = true;
        Bind(wxEVT_IDLE, &MyFrame::onIdleRetry, this);
    }
}

void MyFrame::onIdleRetry(wxIdleEvent& event)
{
    event.Skip();
    if (isBusy() || destroying) {
        return;
    }
    idleRetryBound = false;
    Unbind(wxEVT_IDLE, &MyFrame::onIdleRetry, this);
    if (closePending) {
        closePending = false;
        Close(true);
        return;
    }
    if (selectionPending) {
        selectionPending = false;
        showSelection();
    }
    // Each in turn, once the one before has ended; one that closes the
    // window ends the turn.
    while (!putOff.empty() && !isBusy() && !destroying) {
        const std::function<void()> next = std::move(putOff.front());
        putOff.pop_front();
        next();
    }
}

void MyFrame::showSelection()
{
    gestor->showItem(WxTreeView::toId(tree->GetSelection()));
    Layout();
    rightPanel->Layout();
    updateTitle();
}

void MyFrame::onTreeSelChanged(wxTreeEvent&)
{
    if (gestor == nullptr || destroying) {
        return;
    }
    // Never rebuild the page while an operation runs: its handler may be on
    // the stack below this event, working on the page's panels.
    if (isBusy()) {
        selectionPending = true;
        afterCommands();
        return;
    }
    showSelection();
}

void MyFrame::onToggleKeyPad(wxCommandEvent&)
{
    keyPad->Show(toolBar->GetToolState(ID_TOOL_KEYPAD));
    Layout();
}

void MyFrame::onToggleLog(wxCommandEvent&)
{
    if (toolBar->GetToolState(ID_TOOL_LOG)) {
        outerSplitter->SplitHorizontally(innerSplitter, logPane, -100);
        logPane->Show(true);
    } else {
        outerSplitter->Unsplit(logPane);
        logPane->Hide();
    }
    Layout();
}

void MyFrame::onLinkTimer(wxTimerEvent&)
{
    if (gestor == nullptr) {
        return;
    }
    const bool wasConnected = gestor->isConnected();
    gestor->onLinkTimer();
    // Lost between operations: the protocol has stopped the slow tick too,
    // so nothing else would tell the installer.
    if (wasConnected && !gestor->isConnected()) {
        showError();
    }
    followLostConnection();
}

void MyFrame::onPollTimer(wxTimerEvent&)
{
    if (gestor == nullptr) {
        return;
    }
    if (!gestor->onPollTimer()) {
        wxMessageBox(toWx(gestor->getLastError()), _("Error"), wxOK | wxCENTRE);
        setConnected(false);
    }
}

void MyFrame::onQuit(wxCommandEvent& event)
{
    if (laterIfFromMenu(event, &MyFrame::onQuit)) {
        return;
    }
    Close(false);
}

// ---------------------------------------------------------------------------
// Result boxes

void MyFrame::showError()
{
    wxMessageBox(toWx(gestor->getLastError()), _("Error"), wxOK | wxCENTRE);
}

void MyFrame::showInformation(const wxString& message)
{
    wxMessageBox(message, _("Information"), wxOK | wxCENTRE);
}

bool MyFrame::confirm(const std::string& message, const std::string& caption)
{
    // Every question asked here comes before a command that changes the
    // panel or drops programming: Enter must not carry it out.
    wxMessageDialog dialog(this, toWx(message), toWx(caption), wxYES_NO | wxNO_DEFAULT);
    return dialog.ShowModal() == wxID_YES;
}

void MyFrame::followLostConnection()
{
    if (connected && gestor != nullptr && !gestor->isConnected()) {
        setConnected(false);
    }
}

void MyFrame::closeConnection()
{
    if (connected) {
        endSession();
        setConnected(false);
    }
}

bool MyFrame::laterIfFromMenu(wxCommandEvent& event, Handler handler)
{
    if (dynamic_cast<wxMenu*>(event.GetEventObject()) == nullptr) {
        return false;
    }
    // While a menu item's choice is being handled the toolkit still counts
    // the pointer as the menu's: a cursor set meanwhile (the busy cursor of
    // a session's end) shows only once the command is over. The command
    // runs as soon as the menu is gone.
    CallAfter(whenItsTurnComes(event, handler));
    return true;
}

bool MyFrame::laterIfBusy(wxCommandEvent& event, Handler handler)
{
    if (!isBusy()) {
        return false;
    }
    // Never run in the middle of the work (it would replace or close what
    // the work uses, or open a box inside it), and never lost either: the
    // installer clicked it.
    putOff.push_back(whenItsTurnComes(event, handler));
    afterCommands();
    return true;
}

std::function<void()> MyFrame::whenItsTurnComes(const wxCommandEvent& event, Handler handler)
{
    wxCommandEvent later(event);
    // A pop-up menu is gone by then; the command is the window's.
    later.SetEventObject(this);
    const wxTreeItemId clickedOn = tree->GetSelection();
    return [this, handler, later, clickedOn]() mutable {
        if (stillApplies(later.GetId(), clickedOn)) {
            (this->*handler)(later);
        }
    };
}

bool MyFrame::stillApplies(wxWindowID id, const wxTreeItemId& clickedOn)
{
    // What the work before it did (a Close, a Disconnect, a lost line) may
    // have taken away what the command was clicked for: it would save,
    // change or send something the installer no longer has before them.
    std::string why;
    if (CommandRule::applies(id, ruleState(), &why)) {
        if (!CommandRule::actsOnSelection(id) || tree->GetSelection() == clickedOn) {
            return true;
        }
        why = "the selection changed";
    }
    if (gestor != nullptr) {
        gestor->log.writeLine(CommandRule::name(id) + " not carried out: " + why);
    }
    return false;
}

bool MyFrame::endSession()
{
    // The end-of-session broadcasts and their pauses take seconds with
    // nothing else to show that the program is at work.
    wxBusyCursor working;
    return gestor->disconnect();
}

// ---------------------------------------------------------------------------
// Installation files (like the component and connection commands, put off
// while an operation runs: they would replace what it works on)

wxString MyFrame::baseName(const std::string& path)
{
    std::string name = path;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name = name.substr(0, dot);
    }
    return toWx(name);
}

// A value still being typed is the installer's too: a menu or tool command
// leaves the focus in its field, so nothing has committed it yet, and the
// save question must know of it.
bool MyFrame::commitPage()
{
    return panelEdit == nullptr || panelEdit->readAll();
}

bool MyFrame::askSaveChanges()
{
    if (!gestor->isModified()) {
        return true;
    }
    wxMessageDialog dialog(this,
                           "The current installation has been modified but not saved. Do you want to save it now?",
                           "Save", wxYES_NO | wxCANCEL);
    const int answer = dialog.ShowModal();
    if (answer == wxID_YES) {
        // Going on after a cancelled or failed save would lose the changes.
        return saveInstallation();
    }
    return answer != wxID_CANCEL;
}

bool MyFrame::askMainPanelModel(std::string& model, std::string& version)
{
    CModelList models;
    models.scan("models");
    models.buildModels();
    model = Prompts::choose("Select the main panel model for the new installation:", "Choose model",
                            Prompts::modelIds(models));
    if (model.empty()) {
        return false;
    }
    const wxArrayString versions = Prompts::versions(models, model);
    if (versions.GetCount() == 1) {
        toStdChecked(versions[0], version);
    } else {
        version = Prompts::choose("Select the model version", "Choose version", versions);
    }
    return !version.empty();
}

void MyFrame::onNew(wxCommandEvent& event)
{
    if (laterIfFromMenu(event, &MyFrame::onNew) || laterIfBusy(event, &MyFrame::onNew)) {
        return;
    }
    CommandScope scope(this);
    if (!commitPage() || !askSaveChanges()) {
        return;
    }
    closeConnection();
    std::string model;
    std::string version;
    if (!askMainPanelModel(model, version)) {
        return;
    }
    gestor->commitAndClearPage();
    if (gestor->newInstallation(model, version)) {
        showInformation(_("New Installation created"));
        setInstallationOpen(true);
        titleBase = toWx(model + " " + version);
        updateTitle();
    } else {
        wxMessageBox(toWx("Some errors ocurred during installation creation:\n" + gestor->getLastError()),
                     _("Error"), wxOK | wxCENTRE);
        setInstallationOpen(false);
    }
}

void MyFrame::onOpen(wxCommandEvent& event)
{
    if (laterIfFromMenu(event, &MyFrame::onOpen) || laterIfBusy(event, &MyFrame::onOpen)) {
        return;
    }
    chooseInstallation(-1);
}

void MyFrame::onRecent1(wxCommandEvent& event)
{
    if (laterIfFromMenu(event, &MyFrame::onRecent1) || laterIfBusy(event, &MyFrame::onRecent1)) {
        return;
    }
    chooseInstallation(0);
}

void MyFrame::onRecent2(wxCommandEvent& event)
{
    if (laterIfFromMenu(event, &MyFrame::onRecent2) || laterIfBusy(event, &MyFrame::onRecent2)) {
        return;
    }
    chooseInstallation(1);
}

void MyFrame::onRecent3(wxCommandEvent& event)
{
    if (laterIfFromMenu(event, &MyFrame::onRecent3) || laterIfBusy(event, &MyFrame::onRecent3)) {
        return;
    }
    chooseInstallation(2);
}

void MyFrame::onRecent4(wxCommandEvent& event)
{
    if (laterIfFromMenu(event, &MyFrame::onRecent4) || laterIfBusy(event, &MyFrame::onRecent4)) {
        return;
    }
    chooseInstallation(3);
}

void MyFrame::chooseInstallation(int index)
{
    CommandScope scope(this);
    if (!commitPage() || !askSaveChanges()) {
        return;
    }
    closeConnection();
    std::string path;
    if (index < 0) {
        wxFileDialog dialog(this, "Choose an Installation", wxEmptyString, wxEmptyString, "*.qvi;*.QVI",
                            wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK || !ChosenFile::take(dialog, path)) {
            return;
        }
    } else {
        path = gestor->config.getLastInstallation(index);
    }
    openInstallation(path);
}

void MyFrame::openInstallation(const std::string& path)
{
    CommandScope scope(this);
    const bool wasOpen = installationOpen;
    SetCursor(wxCursor(wxCURSOR_WAIT));
    const bool opened = gestor->openInstallation(path);
    SetCursor(wxNullCursor);
    // After a failed open the installation shown before is gone: neither the
    // tools nor the title may go on naming it while the reason is shown.
    setInstallationOpen(opened);
    if (!opened) {
        if (wasOpen)
            SetTitle(NoInstallationTitle);
        showError();
    }
    if (opened) {
        gestor->config.addLastInstallation(path);
        buildInstallationMenu(GetMenuBar()->GetMenu(0));
        titleBase = baseName(path);
        updateTitle();
    }
}

bool MyFrame::saveInstallation()
{
    if (gestor->installation.getPath().empty()) {
        return saveInstallationAs();
    }
    SetCursor(wxCursor(wxCURSOR_WAIT));
    const bool saved = gestor->saveInstallation();
    SetCursor(wxNullCursor);
    if (!saved) {
        showError();
        return false;
    }
    showInformation(_("Installation saved succesfully"));
    gestor->config.addLastInstallation(gestor->installation.getPath());
    buildInstallationMenu(GetMenuBar()->GetMenu(0));
    return true;
}

bool MyFrame::saveInstallationAs()
{
    wxFileDialog dialog(this, "Choose a name for your Installation", wxEmptyString, wxEmptyString,
                        "*.qvi;*.QVI", wxFD_SAVE);
    std::string path;
    if (dialog.ShowModal() != wxID_OK || !ChosenFile::take(dialog, path)) {
        return false;
    }
    SetCursor(wxCursor(wxCURSOR_WAIT));
    const bool saved = gestor->saveInstallationAs(path);
    SetCursor(wxNullCursor);
    if (!saved) {
        showError();
        return false;
    }
    showInformation(_("Installation saved succesfully"));
    gestor->config.addLastInstallation(path);
    buildInstallationMenu(GetMenuBar()->GetMenu(0));
    titleBase = baseName(path);
    updateTitle();
    return true;
}

void MyFrame::onSave(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onSave)) {
        return;
    }
    CommandScope scope(this);
    saveInstallation();
}

void MyFrame::onSaveAs(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onSaveAs)) {
        return;
    }
    CommandScope scope(this);
    saveInstallationAs();
}

void MyFrame::onExport(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onExport)) {
        return;
    }
    CommandScope scope(this);
    wxFileDialog dialog(this, "Choose a name for your Installation", wxEmptyString, wxEmptyString, "*.txt;*.TXT",
                        wxFD_SAVE);
    std::string path;
    if (dialog.ShowModal() != wxID_OK || !ChosenFile::take(dialog, path)) {
        return;
    }
    SetCursor(wxCursor(wxCURSOR_WAIT));
    const bool exported = gestor->exportText(path);
    SetCursor(wxNullCursor);
    if (exported) {
        showInformation(_("Programing exported succesfully"));
    } else {
        showError();
    }
}

void MyFrame::onCloseInstallation(wxCommandEvent& event)
{
    if (laterIfFromMenu(event, &MyFrame::onCloseInstallation) || laterIfBusy(event, &MyFrame::onCloseInstallation)) {
        return;
    }
    CommandScope scope(this);
    if (!commitPage() || !askSaveChanges()) {
        return;
    }
    closeConnection();
    gestor->closeInstallation();
    setInstallationOpen(false);
    SetTitle(NoInstallationTitle);
}

void MyFrame::onCloseWindow(wxCloseEvent& event)
{
    if (gestor == nullptr) {
        Destroy();
        return;
    }
    // The controller may not go while one of its operations is on the stack
    // (a command, or a refresh of the page shown): the close is put off, and
    // once the work ends it runs as it would have run now, with its
    // questions, or without them when it cannot be refused.
    if (isBusy() || destroying) {
        if (!event.CanVeto()) {
            closePending = true;
        } else {
            event.Veto();
            if (!destroying && !closePutOff) {
                closePutOff = true;
                putOff.emplace_back([this]() {
                    closePutOff = false;
                    Close(false);
                });
            }
        }
        afterCommands();
        return;
    }
    CommandScope scope(this);
    // A value the page refuses keeps everything as it is, the connection
    // included, unless the close cannot be refused.
    if (!commitPage() && event.CanVeto()) {
        event.Veto();
        return;
    }
    closeConnection();
    const bool mayClose = askSaveChanges();
    if (event.CanVeto()) {
        if (!mayClose) {
            event.Veto();
            return;
        }
        wxMessageDialog dialog(this, "Do you want to close Kestrin ?", "Close", wxYES_NO);
        if (dialog.ShowModal() != wxID_YES) {
            event.Veto();
            return;
        }
    }
    // A close that cannot be refused (the session ends) goes on after the
    // save offer whatever its answer. The recent list and the connection
    // settings live only in the settings file: one that cannot be written is
    // said, never lost without a word.
    if (!gestor->saveConfig()) {
        wxMessageBox(toWx(gestor->getLastError() + "\n" + SettingsNotKeptText), _("Error"), wxOK | wxCENTRE);
    }
    destroying = true;
    closePending = false;
    selectionPending = false;
    putOff.clear();
    Destroy();
}

// ---------------------------------------------------------------------------
// Components

bool MyFrame::askNewComponent(std::string& model, std::string& version, std::string& busDir)
{
    CModelList models;
    models.scan("models");
    models.buildModels();
    model = Prompts::choose("Select the panel model you want to add into your installation:", "Choose model",
                            Prompts::modelIds(models));
    if (model.empty()) {
        return false;
    }
    // Asked even when the model has a single version.
    version = Prompts::choose("Select the model version", "Choose version", Prompts::versions(models, model));
    if (version.empty()) {
        return false;
    }
    // The address is asked again until it names one station, offered as
    // typed so that a slip is mended in place.
    std::string offered = "12";
    for (;;) {
        busDir = Prompts::text("Component's bus address", "Bus address", offered, "Bus address");
        if (busDir.empty()) {
            return false;
        }
        if (isBusAddress(busDir)) {
            return true;
        }
        wxMessageBox(toWx(busAddressRefusal(busDir, "Bus address")), "Error", wxOK | wxCENTRE);
        offered = busDir;
    }
}

void MyFrame::onAddComponent(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onAddComponent)) {
        return;
    }
    CommandScope scope(this);
    std::string model;
    std::string version;
    std::string busDir;
    if (!askNewComponent(model, version, busDir)) {
        return;
    }
    if (gestor->addComponent(model, version, busDir)) {
        showInformation(_("New component added"));
    } else {
        wxMessageBox(toWx("Some errors ocurred:\n" + gestor->getLastError()), _("Error"), wxOK | wxCENTRE);
    }
}

void MyFrame::onRemoveComponent(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onRemoveComponent)) {
        return;
    }
    CommandScope scope(this);
    CInstalacio& installation = gestor->installation;
    if (installation.getComponentCount() == 0) {
        wxMessageBox("There are no components to remove", "Error", wxOK | wxCENTRE);
        return;
    }
    wxArrayString entries;
    for (int i = 0; i < installation.getComponentCount(); ++i) {
        const CModel* component = installation.getComponent(i);
        entries.Add(toWx(intToString(i) + " " + component->getModelId() + " (busdir = " + component->getBusDir() +
                         ")"));
    }
    const std::string chosen =
        Prompts::choose("Select the bus component you want to remove from installation:", "Choose model", entries);
    if (chosen.empty()) {
        return;
    }
    const int index = stringToInt(chosen.substr(0, chosen.find(' ')));
    if (!gestor->removeComponent(index)) {
        wxMessageBox(toWx(gestor->getLastError()), "Error", wxOK | wxCENTRE);
    }
}

void MyFrame::onRenameComponent(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onRenameComponent)) {
        return;
    }
    const wxTreeItemId item = tree->GetSelection();
    CModel* component = gestor->getItemComponent(WxTreeView::toId(item));
    if (component == nullptr) {
        return;
    }
    const std::string name =
        Prompts::text("Write a new name or alias for the component", "New component's name", component->getDescr(),
                      "Component's name");
    if (name.empty()) {
        return;
    }
    component->setDescr(name);
    tree->SetItemText(item, toWx(CGestor::treeLabel(*component)));
}

// ---------------------------------------------------------------------------
// Connection

void MyFrame::configureConnection()
{
    panelEdit->readAll();
    ConnectionSettings::Values values;
    if (!ConnectionSettings::ask(gestor->installation, connected, values)) {
        return;
    }
    if (!gestor->setConnectionSettings(values.type, values.comPort, values.phone, values.callback, values.special,
                                       values.host, values.tcpPort)) {
        showError();
    }
    // A data form on the page shows what was stored (or refused).
    panelEdit->showAll();
}

void MyFrame::onConfigure(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onConfigure)) {
        return;
    }
    CommandScope scope(this);
    configureConnection();
}

void MyFrame::onConnect(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onConnect)) {
        return;
    }
    CommandScope scope(this);
    panelEdit->readAll();
    if (gestor->needsLinkSettings()) {
        configureConnection();
    }
    SetCursor(wxCursor(wxCURSOR_WAIT));
    const bool ok = gestor->connect();
    SetCursor(wxNullCursor);
    if (ok) {
        showInformation(_("Connected"));
        // A line lost while the box was up has been told already; the window
        // shows what the controller holds now.
        setConnected(gestor->isConnected());
        updateTitle();
    } else {
        showError();
    }
}

void MyFrame::onDisconnect(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onDisconnect)) {
        return;
    }
    CommandScope scope(this);
    const bool closed = endSession();
    // The controller leaves the connection closed whatever it reports, and
    // the window (tools and title) says so already while it shows the result.
    setConnected(false);
    if (closed) {
        showInformation(_("Connection closed"));
    } else {
        showError();
    }
}

// ---------------------------------------------------------------------------
// Transfer and factory commands (put off while other work runs: the
// controller would refuse them with a box that holds that work up)

void MyFrame::onReceive(wxCommandEvent& event)
{
    if (gestor->link.getType() == ConnectionType::CRALINK || laterIfBusy(event, &MyFrame::onReceive)) {
        return;
    }
    CommandScope scope(this);
    if (!gestor->receive(WxTreeView::toId(tree->GetSelection()))) {
        showError();
    }
    updateTitle();
}

void MyFrame::onSend(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onSend)) {
        return;
    }
    CommandScope scope(this);
    if (!gestor->send(WxTreeView::toId(tree->GetSelection()))) {
        showError();
    }
}

void MyFrame::onVerify(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onVerify)) {
        return;
    }
    CommandScope scope(this);
    if (gestor->verify(WxTreeView::toId(tree->GetSelection()))) {
        wxMessageBox("All values verified correctly", "Information", wxOK | wxCENTRE);
    } else {
        showError();
    }
}

void MyFrame::onApply(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onApply)) {
        return;
    }
    CommandScope scope(this);
    if (!gestor->apply(WxTreeView::toId(tree->GetSelection()))) {
        showError();
        return;
    }
    // The panel takes about ten seconds to apply; no command may reach it
    // meanwhile, and the wait cannot be cut short. The wait is held as an
    // operation of the controller's, so that neither the keep-alive nor a
    // command dispatched while the dialog redraws goes out during it.
    constexpr int Seconds = 10;
    COperationFrame applying(*gestor);
    WxProgress wait("Applying...", "Applying...", Seconds, false);
    for (int step = 1; step <= Seconds; ++step) {
        clock->sleep(1000);
        wait.update(step);
    }
}

void MyFrame::onResetValues(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onResetValues)) {
        return;
    }
    CommandScope scope(this);
    if (!confirm("Are you sure you want to reset values?", "Reset")) {
        return;
    }
    if (!gestor->resetValues(WxTreeView::toId(tree->GetSelection()))) {
        showError();
    }
}

void MyFrame::runFactoryCommand(const char* question, bool (CGestor::*command)())
{
    CommandScope scope(this);
    if (!confirm(question, "Reset")) {
        return;
    }
    if (!(gestor->*command)()) {
        showError();
    }
}

void MyFrame::onEepToFlash(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onEepToFlash)) {
        return;
    }
    runFactoryCommand("Are you sure to set current programming as factory defaults (soft)?", &CGestor::eepromToFlash);
}

void MyFrame::onFlashToEep(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onFlashToEep)) {
        return;
    }
    runFactoryCommand("Are you sure to recover flash factory defaults as current programming?",
                      &CGestor::flashToEeprom);
}

void MyFrame::onDeepFactoryReset(wxCommandEvent& event)
{
    if (laterIfBusy(event, &MyFrame::onDeepFactoryReset)) {
        return;
    }
    runFactoryCommand("Are you sure of doing a Deep Factory Reset of programming (Hard)?", &CGestor::deepFactoryReset);
}

void MyFrame::onAbout(wxCommandEvent&)
{
    std::string text;
    gestor->getAboutText(text);
    wxMessageBox(toWx(text), _("About"), wxOK | wxCENTRE);
}

// ---------------------------------------------------------------------------
// Tree pop-up menus

void MyFrame::onTreeItemMenu(wxTreeEvent&)
{
    if (gestor == nullptr) {
        return;
    }
    // The menu belongs to the selected item, not to the one under the mouse.
    std::unique_ptr<wxMenu> menu = createItemMenu();
    if (menu) {
        PopupMenu(menu.get());
    }
}

std::unique_ptr<wxMenu> MyFrame::createItemMenu()
{
    switch (gestor->getItemMenuKind(WxTreeView::toId(tree->GetSelection()))) {
    case MenuProgramming: return createProgrammingMenu();
    case MenuInstallation: return createInstallationMenu();
    case MenuReceiveOnly: return createReceiveMenu();
    case MenuComponent: return createComponentMenu();
    default: return nullptr;
    }
}

std::unique_ptr<wxMenu> MyFrame::createProgrammingMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_TOOL_RECEIVE, _("Receive"), _("Receive data from central panel"));
    menu->Append(ID_TOOL_SEND, _("Send"), _("Send data to the central panel"));
    menu->Append(ID_TOOL_VERIFY, _("Verify"), _("Verifies configuration receiving it and comparing with local values"));
    menu->Append(ID_TOOL_RESET_VALUES, _("Reset values (soft)"), _("Restore codes with default values (soft)"));
    if (!connected) {
        menu->Enable(ID_TOOL_RECEIVE, false);
        menu->Enable(ID_TOOL_SEND, false);
        menu->Enable(ID_TOOL_VERIFY, false);
    }
    return menu;
}

std::unique_ptr<wxMenu> MyFrame::createInstallationMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_MENU_NEW, _("&New..."), _("Creates a new installation"));
    menu->Append(ID_MENU_OPEN, _("&Open..."), _("Open an existent installation"));
    menu->Append(ID_MENU_SAVE, _("&Save"), _("Save the installation"));
    menu->Append(ID_MENU_SAVE_AS, _("S&ave as..."), _("Save the installation with a different name"));
    menu->AppendSeparator();
    menu->Append(ID_MENU_ADD_COMPONENT, _("A&dd Component..."), _("Adds a bus component to the current installation"));
    menu->Append(ID_MENU_REMOVE_COMPONENT, _("&Remove Component..."),
                 _("Removes a bus component from the current installation"));
    return menu;
}

std::unique_ptr<wxMenu> MyFrame::createReceiveMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_TOOL_RECEIVE, _("Receive"), _("Receive data from central panel"));
    if (!connected) {
        menu->Enable(ID_TOOL_RECEIVE, false);
    }
    return menu;
}

std::unique_ptr<wxMenu> MyFrame::createComponentMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_POPUP_RENAME_COMPONENT, _("&Change component's name..."),
                 _("Assigns a new name or alias to the component"));
    menu->AppendSeparator();
    menu->Append(ID_MENU_ADD_COMPONENT, _("A&dd Component..."), _("Adds a bus component to the current installation"));
    menu->Append(ID_MENU_REMOVE_COMPONENT, _("&Remove Component..."),
                 _("Removes a bus component from the current installation"));
    return menu;
}
