#pragma once
// The connection settings dialog: a chain of small standard dialogs that asks
// for the connection type and then for exactly the parameters that type
// needs, pre-filled from the installation. Cancel or an empty entry at any
// step ends the chain with nothing collected.

#include <string>

class CInstalacio;

class ConnectionSettings {
public:
    // What the chain collected; a value the type does not ask for keeps its
    // start value.
    struct Values {
        int type = 0;
        int comPort = 0;
        std::string phone;
        bool callback = false;
        bool special = false;
        std::string host;
        int tcpPort = 0;
    };

    // False when the user cancelled or left an entry empty. While connected
    // the first dialog says that the connection in use keeps its settings.
    static bool ask(const CInstalacio& installation, bool connected, Values& values);

    // The number of a port entry such as "COM12 (USB)": the text after its
    // three letters up to the first character that is not a digit; 0 for an
    // entry of three characters or fewer.
    static int comPortNumber(const std::string& entry);

private:
    // The TCP port, offered as port; false when the installer cancelled or
    // left it empty.
    static bool askPort(const char* label, int port, int& result);
};
