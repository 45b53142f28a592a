/*
 * Decides from a constant table whether a main window command may run, and gives the reason when
 * it may not. Each row ties a command id to the state it needs, and lookups search the table
 * afresh, keeping nothing between calls. MyFrame passes in its current State: applyRules enables
 * or greys the ids that greyable lists, and stillApplies asks again just before a put-off command
 * runs. A tool and its menu item have separate ids, so New has two rows with different needs.
 */
#include "app/CommandRule.h"

#include "app/MyFrame.h"

namespace {

enum class Need {
    Always,
    Open,
    NotOpen,
    Connected,
    OpenNotConnected,
    FlashTools,
};

struct Entry {
    // A copy of the value could still be 0 if this table were initialised before MyFrame.cpp draws
    // the ids; the address is valid from the start.
    const wxWindowID* id;
    Need need;
    const char* name;
    bool onSelection = false;
};

// The ids are drawn at start-up: the table holds where they live.
const Entry Rules[] = {
    {&ID_TOOL_NEW, Need::NotOpen, "New"},
    {&ID_MENU_NEW, Need::Always, "New"},
    {&ID_TOOL_OPEN, Need::NotOpen, "Open"},
    {&ID_MENU_OPEN, Need::Always, "Open"},
    {&ID_RECENT_1, Need::Always, "Open"},
    {&ID_RECENT_2, Need::Always, "Open"},
    {&ID_RECENT_3, Need::Always, "Open"},
    {&ID_RECENT_4, Need::Always, "Open"},
    {&ID_TOOL_SAVE, Need::Open, "Save"},
    {&ID_MENU_SAVE, Need::Open, "Save"},
    {&ID_TOOL_SAVE_AS, Need::Open, "Save As"},
    {&ID_MENU_SAVE_AS, Need::Open, "Save As"},
    {&ID_MENU_EXPORT, Need::Open, "Export"},
    {&ID_TOOL_CLOSE, Need::Open, "Close"},
    {&ID_MENU_CLOSE, Need::Open, "Close"},
    {&ID_TOOL_ADD_COMPONENT, Need::Open, "Add Component"},
    {&ID_MENU_ADD_COMPONENT, Need::Open, "Add Component"},
    {&ID_TOOL_REMOVE_COMPONENT, Need::Open, "Remove Component"},
    {&ID_MENU_REMOVE_COMPONENT, Need::Open, "Remove Component"},
    // Offered only on a component's item, which only an open installation has.
    {&ID_POPUP_RENAME_COMPONENT, Need::Open, "Rename", true},
    {&ID_TOOL_CONFIGURE, Need::Open, "Configure"},
    {&ID_MENU_CONFIGURE, Need::Open, "Configure"},
    {&ID_TOOL_RESET_VALUES, Need::Open, "Reset values", true},
    {&ID_TOOL_KEYPAD, Need::Open, "KeyPad"},
    {&ID_TOOL_CONNECT, Need::OpenNotConnected, "Connect"},
    {&ID_MENU_CONNECT, Need::OpenNotConnected, "Connect"},
    {&ID_TOOL_DISCONNECT, Need::Connected, "Disconnect"},
    {&ID_TOOL_RECEIVE, Need::Connected, "Receive", true},
    {&ID_MENU_RECEIVE, Need::Connected, "Receive", true},
    {&ID_TOOL_SEND, Need::Connected, "Send", true},
    {&ID_MENU_SEND, Need::Connected, "Send", true},
    {&ID_TOOL_VERIFY, Need::Connected, "Verify", true},
    {&ID_TOOL_APPLY, Need::Connected, "Apply", true},
    {&ID_TOOL_DEEP_FACTORY_RESET, Need::Connected, "Deep Factory programming"},
    {&ID_TOOL_EEP_TO_FLASH, Need::FlashTools, "Eep values to Flash"},
    {&ID_TOOL_FLASH_TO_EEP, Need::FlashTools, "Recover Flash values to Eeprom"},
};

// The first row with this id wins; null means the command has no rule, as for ID_MENU_QUIT.
const Entry* find(wxWindowID id)
{
    for (const Entry& entry : Rules) {
        if (*entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Empty when the need is met, else the reason it is not.
std::string unmet(Need need, const CommandRule::State& state)
{
    switch (need) {
    case Need::Always: return std::string();
    case Need::Open: return state.installationOpen ? std::string() : "no installation is open";
    case Need::NotOpen: return state.installationOpen ? "an installation is open" : std::string();
    case Need::Connected: return state.connected ? std::string() : "not connected";
    case Need::OpenNotConnected:
        if (!state.installationOpen)
            return "no installation is open";
        return state.connected ? "already connected" : std::string();
    case Need::FlashTools:
        // Checked first, so a closed line is reported as such and flashTools counts only while
        // connected.
        if (!state.connected)
            return "not connected";
        return state.flashTools ? std::string() : "the panel connected has no flash groups";
    }
    return std::string();
}

} // namespace

bool CommandRule::applies(wxWindowID id, const State& state, std::string* why)
{
    const Entry* entry = find(id);
    // An id without a row gets an empty reason, which counts as met. The reason is copied out in
    // both cases, so a caller's old text is cleared when the command applies.
    const std::string reason = entry != nullptr ? unmet(entry->need, state) : std::string();
    if (why != nullptr)
        *why = reason;
    return reason.empty();
}

bool CommandRule::actsOnSelection(wxWindowID id)
{
    const Entry* entry = find(id);
    return entry != nullptr && entry->onSelection;
}

std::string CommandRule::name(wxWindowID id)
{
    const Entry* entry = find(id);
    return entry != nullptr ? entry->name : "The command";
}

std::vector<wxWindowID> CommandRule::greyable()
{
    std::vector<wxWindowID> ids;
    for (const Entry& entry : Rules) {
        // ID_TOOL_NEW is listed and ID_MENU_NEW is not: with an installation open the New tool
        // goes grey while its menu item stays usable.
        if (entry.need != Need::Always)
            ids.push_back(*entry.id);
    }
    return ids;
}
