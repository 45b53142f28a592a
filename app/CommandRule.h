#pragma once
// When a command of the main window applies. One rule per command: it greys
// the command's tool and menu item, and a command put off while other work
// ran is carried out only if its rule still lets it when its turn comes.

#include <wx/defs.h>

#include <string>
#include <vector>

class CommandRule {
public:
    // What the window holds when the rule is asked.
    struct State {
        bool installationOpen = false;
        bool connected = false;
        // The connection was made to a component with flash groups.
        bool flashTools = false;
    };

    // Whether the command with this id applies; when it does not, why not,
    // as the log says it ("no installation is open"). An id without a rule
    // always applies.
    static bool applies(wxWindowID id, const State& state, std::string* why = nullptr);
    // The command works on the tree's selected item (Receive, Send...).
    static bool actsOnSelection(wxWindowID id);
    // The command's name in the log ("Save As").
    static std::string name(wxWindowID id);
    // Every id whose tool or menu item the rules enable and disable; the
    // others (Quit, About, Log, New and Open in the menu, the recent
    // installations) are never greyed.
    static std::vector<wxWindowID> greyable();
};
