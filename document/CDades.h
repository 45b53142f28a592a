#pragma once
// Client and connection data of an installation: who the site belongs to and
// how the program reaches its panel. A plain value; the data form edits it in
// place and the controller copies the connection fields into the link.

#include <string>

class CDades {
public:
    CDades();

    // Every field back to its value of a new installation, not modified.
    void reset();

    // A setter that changed a field marks the data modified: the data form
    // and the connection settings edit the record in place, and the
    // installation must know its file no longer holds it.
    bool isModified() const { return modified; }
    void clearModified() { modified = false; }

    const std::string& getNomInstal() const { return nominstal; }
    bool setNomInstal(const std::string& value);
    const std::string& getNomClient() const { return nomclient; }
    bool setNomClient(const std::string& value);
    const std::string& getDireccio() const { return direccio; }
    bool setDireccio(const std::string& value);
    const std::string& getTelefon() const { return telefon; }
    bool setTelefon(const std::string& value);
    const std::string& getEmail() const { return email; }
    bool setEmail(const std::string& value);
    const std::string& getTelfConexio() const { return telfconexio; }
    bool setTelfConexio(const std::string& value);
    const std::string& getTelfConexioCSD() const { return telfconexioCSD; }
    bool setTelfConexioCSD(const std::string& value);
    const std::string& getIpDest() const { return ipdest; }
    bool setIpDest(const std::string& value);
    const std::string& getIpGprsDest() const { return ipgprsdest; }
    bool setIpGprsDest(const std::string& value);
    const std::string& getIpCraLnkDest() const { return ipcralnkdest; }
    bool setIpCraLnkDest(const std::string& value);
    int getIpPort() const { return ipport; }
    bool setIpPort(int value);
    int getIpGprsPort() const { return ipgprsport; }
    bool setIpGprsPort(int value);
    int getIpCraLnkPort() const { return ipcralnkport; }
    bool setIpCraLnkPort(int value);
    bool getCallback() const { return callback; }
    bool setCallback(bool value);
    bool getEspecial() const { return especial; }
    bool setEspecial(bool value);
    // ConnectionType, stored as given: the link decides whether it can use it.
    int getTipusConexio() const { return tipusconexio; }
    bool setTipusConexio(int value);
    // Speed of local connections; 0 leaves it to config.xml.
    int getBaudrate() const { return baudrate; }
    bool setBaudrate(int value);

private:
    template <typename T>
    bool assign(T& field, const T& value)
    {
        if (!(field == value)) {
            field = value;
            modified = true;
        }
        return true;
    }

    std::string nominstal;
    std::string nomclient;
    std::string direccio;
    std::string telefon;
    std::string email;
    std::string telfconexio;
    std::string telfconexioCSD;
    std::string ipdest;
    std::string ipgprsdest;
    std::string ipcralnkdest;
    int ipport = 0;
    int ipgprsport = 0;
    int ipcralnkport = 0;
    bool callback = false;
    bool especial = false;
    int tipusconexio = 0;
    int baudrate = DefaultBaudrate;
    bool modified = false;

    static constexpr int DefaultBaudrate = 19200;
};
