#include "document/CDades.h"

CDades::CDades()
{
    reset();
}

void CDades::reset()
{
    nominstal.clear();
    nomclient.clear();
    direccio.clear();
    telefon.clear();
    email.clear();
    telfconexio.clear();
    telfconexioCSD.clear();
    ipdest.clear();
    ipgprsdest.clear();
    ipcralnkdest.clear();
    ipport = 0;
    ipgprsport = 0;
    ipcralnkport = 0;
    callback = false;
    especial = false;
    tipusconexio = 0;
    baudrate = DefaultBaudrate;
}

bool CDades::setNomInstal(const std::string& value) { nominstal = value; return true; }
bool CDades::setNomClient(const std::string& value) { nomclient = value; return true; }
bool CDades::setDireccio(const std::string& value) { direccio = value; return true; }
bool CDades::setTelefon(const std::string& value) { telefon = value; return true; }
bool CDades::setEmail(const std::string& value) { email = value; return true; }
bool CDades::setTelfConexio(const std::string& value) { telfconexio = value; return true; }
bool CDades::setTelfConexioCSD(const std::string& value) { telfconexioCSD = value; return true; }
bool CDades::setIpDest(const std::string& value) { ipdest = value; return true; }
bool CDades::setIpGprsDest(const std::string& value) { ipgprsdest = value; return true; }
bool CDades::setIpCraLnkDest(const std::string& value) { ipcralnkdest = value; return true; }
bool CDades::setIpPort(int value) { ipport = value; return true; }
bool CDades::setIpGprsPort(int value) { ipgprsport = value; return true; }
bool CDades::setIpCraLnkPort(int value) { ipcralnkport = value; return true; }
bool CDades::setCallback(bool value) { callback = value; return true; }
bool CDades::setEspecial(bool value) { especial = value; return true; }
bool CDades::setTipusConexio(int value) { tipusconexio = value; return true; }
bool CDades::setBaudrate(int value) { baudrate = value; return true; }
