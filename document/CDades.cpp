/*
 * Holds the installation's contact and connection data as plain fields with one starting state,
 * set by reset both at construction and on later reuse. Changes made through the setters all go
 * through assign, whose result the caller gets back, while reset writes the fields directly.
 */
#include "document/CDades.h"

CDades::CDades()
{
    // Sharing reset keeps a new record and a reused one identical, so a field added there is
    // covered in both cases.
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
    // Unlike the other numbers, the speed restarts from a named default instead of 0.
    baudrate = DefaultBaudrate;
    // Cleared explicitly, so a record edited before the reset no longer counts as modified.
    modified = false;
}

bool CDades::setNomInstal(const std::string& value) { return assign(nominstal, value); }
bool CDades::setNomClient(const std::string& value) { return assign(nomclient, value); }
bool CDades::setDireccio(const std::string& value) { return assign(direccio, value); }
bool CDades::setTelefon(const std::string& value) { return assign(telefon, value); }
bool CDades::setEmail(const std::string& value) { return assign(email, value); }
bool CDades::setTelfConexio(const std::string& value) { return assign(telfconexio, value); }
bool CDades::setTelfConexioCSD(const std::string& value) { return assign(telfconexioCSD, value); }
bool CDades::setIpDest(const std::string& value) { return assign(ipdest, value); }
bool CDades::setIpGprsDest(const std::string& value) { return assign(ipgprsdest, value); }
bool CDades::setIpCraLnkDest(const std::string& value) { return assign(ipcralnkdest, value); }
bool CDades::setIpPort(int value) { return assign(ipport, value); }
bool CDades::setIpGprsPort(int value) { return assign(ipgprsport, value); }
bool CDades::setIpCraLnkPort(int value) { return assign(ipcralnkport, value); }
bool CDades::setCallback(bool value) { return assign(callback, value); }
bool CDades::setEspecial(bool value) { return assign(especial, value); }
bool CDades::setTipusConexio(int value) { return assign(tipusconexio, value); }
bool CDades::setBaudrate(int value) { return assign(baudrate, value); }
