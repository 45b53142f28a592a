/*
 * Writes an installation as XML text and reads it back. Writing goes from the installation down
 * through its components to their codes, flash groups, state and events, all appended to one
 * string that save() hands to the file writer. Reading runs the other way: load() passes the text
 * to the parser, which calls the installation for each element. The order of elements matters,
 * because the reader assigns a leaf to the node opened last; in each element the plain values must
 * come before the first child node. Element names must match those the installation compares.
 */
#include "document/InstallationFile.h"

#include "document/CInstalacio.h"
#include "document/TextFile.h"
#include "document/XmlEscape.h"
#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CEvent.h"
#include "model/CEvents.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CGrafic.h"
#include "model/CMapElement.h"
#include "model/CModel.h"
#include "model/Helpers.h"
#include "model/XmlParser.h"

namespace {

// All four maps are written, numbered 0 to 3, even those without a file name.
constexpr int MapCount = 4;
constexpr int BitsPerByte = 8;
constexpr int TableKind = 1;
// A map element's area, zone, output or relay with this value is left out of the file.
constexpr int NotSet = -1;
// Events rebuilt from a file carry no record format of their own.
constexpr int StoredEventFormat = 0;
constexpr int ContactIdFormat = 2;
constexpr int ExtendedContactIdFormat = 3;

constexpr const char* FormatErrorText = "Incorrect XML format";

// Appends the lines of one nesting level: the text is built in one buffer,
// with no temporary string per element.
class XmlLines {
public:
    // Keeps a reference, so the string must outlive this object. Callers also append to the same
    // string directly, and both kinds of writing stay in sequence.
    explicit XmlLines(std::string& out) : text(out) {}

    void open(int depth, const char* name)
    {
        indent(depth);
        text += '<';
        text += name;
        text += ">\n";
    }
    void close(int depth, const char* name)
    {
        indent(depth);
        text += "</";
        text += name;
        text += ">\n";
    }
    void leaf(int depth, const char* name, std::string_view value)
    {
        indent(depth);
        inlineLeaf(name, value);
        text += '\n';
    }
    // Numbers and flags go through the text version, so all leaves get the same layout and
    // escaping. A flag is written as "yes" or "no", and the reader compares with "yes".
    void leaf(int depth, const char* name, int value) { leaf(depth, name, intToString(value)); }
    void flag(int depth, const char* name, bool value) { leaf(depth, name, value ? "yes" : "no"); }

    // "<name>value</name>" without indentation or line end.
    void inlineLeaf(const char* name, std::string_view value) { XmlEscape::appendElement(text, name, value); }
    // name="value" as part of a start tag.
    void attribute(const char* name, std::string_view value)
    {
        text += name;
        text += "=\"";
        XmlEscape::append(text, value, true);
        text += '"';
    }
    void indent(int depth) { text.append(static_cast<size_t>(depth), '\t'); }
    std::string& raw() { return text; }

private:
    std::string& text;
};

// Character z stands for zone z, the same order the reader uses: with four zones and only zone 1
// set, the result is "0100".
std::string zoneBits(const CEstat& state, bool (CEstat::*isSet)(int) const)
{
    std::string bits;
    for (int z = 0; z < state.getZoneCount(); ++z)
        bits += (state.*isSet)(z) ? '1' : '0';
    return bits;
}

// The lowest bit comes first, so 5 gives "10100000" and the reader turns that back into 5. Bits
// above the eighth are not written.
std::string byteBits(int byte)
{
    std::string bits;
    for (int i = 0; i < BitsPerByte; ++i)
        bits += (byte >> i) & 1 ? '1' : '0';
    return bits;
}

// Every field is written, even when empty or zero, under the name that the installation's data
// reader compares. Their order among themselves does not matter.
void appendDades(XmlLines& xml, const CDades& dades)
{
    xml.open(1, "dades");
    xml.leaf(2, "nominstal", dades.getNomInstal());
    xml.leaf(2, "nomclient", dades.getNomClient());
    xml.leaf(2, "direccio", dades.getDireccio());
    xml.leaf(2, "telefon", dades.getTelefon());
    xml.leaf(2, "email", dades.getEmail());
    xml.leaf(2, "telfconexio", dades.getTelfConexio());
    xml.leaf(2, "telfconexioCSD", dades.getTelfConexioCSD());
    xml.leaf(2, "tipusconexio", dades.getTipusConexio());
    xml.leaf(2, "baudrate", dades.getBaudrate());
    xml.flag(2, "callback", dades.getCallback());
    xml.flag(2, "especial", dades.getEspecial());
    xml.leaf(2, "ipdest", dades.getIpDest());
    xml.leaf(2, "ipport", dades.getIpPort());
    xml.leaf(2, "ipgprsdest", dades.getIpGprsDest());
    xml.leaf(2, "ipgprsport", dades.getIpGprsPort());
    xml.leaf(2, "ipcralnkdest", dades.getIpCraLnkDest());
    xml.leaf(2, "ipcralnkport", dades.getIpCraLnkPort());
    xml.close(1, "dades");
}

void appendComponentStart(XmlLines& xml, const CModel& component)
{
    xml.indent(1);
    std::string& text = xml.raw();
    text += "<component ";
    // Empty attributes are left out. The reader refuses a component without a model or version, so
    // such a block cannot be loaded again.
    if (!component.getComponentId().empty()) {
        xml.attribute("id", component.getComponentId());
        text += ' ';
    }
    if (!component.getModelId().empty()) {
        xml.attribute("model", component.getModelId());
        text += ' ';
    }
    if (!component.getVersion().empty())
        xml.attribute("versio", component.getVersion());
    text += ">\n";
}

void appendFlashGroup(XmlLines& xml, CFlashGrup& group)
{
    std::string& text = xml.raw();
    xml.indent(2);
    text += "<grup-flash ";
    xml.attribute("id", group.getId());
    text += ">\n";
    // A group is either a table of rows or a list of files; its kind decides which of the two is
    // written.
    if (group.getKind() == TableKind) {
        for (int e = 0; e < group.getElementCount(); ++e) {
            xml.indent(3);
            text += "<element>";
            // Each column is written even if empty, because the reader finds a cell by counting.
            // The inline form keeps a whole row on one line.
            for (int c = 0; c < group.getColumnCount(); ++c)
                xml.inlineLeaf("col", group.getColumnText(e, c));
            text += "</element>\n";
        }
    } else {
        for (int f = 0; f < group.getFileCount(); ++f) {
            const CFitxer* file = group.getFile(f);
            xml.indent(3);
            text += "<fitxer ";
            // Files are matched by id when read, unlike table rows, so their order is free.
            xml.attribute("id", file->getId());
            text += ">\n";
            xml.leaf(4, "nom", file->getFileName());
            xml.close(3, "fitxer");
        }
    }
    xml.close(2, "grup-flash");
}

// The bit strings and the pointer come before "grafic": once that node is open, the reader no
// longer takes leaves as part of the state.
void appendState(XmlLines& xml, CEstat& state)
{
    xml.open(2, "estat");
    xml.leaf(3, "detectz", zoneBits(state, &CEstat::isZoneDetected));
    xml.leaf(3, "alarmz", zoneBits(state, &CEstat::isZoneAlarm));
    xml.leaf(3, "omitz", zoneBits(state, &CEstat::isZoneBypassed));
    xml.leaf(3, "averiaz", zoneBits(state, &CEstat::isZoneFailure));
    xml.leaf(3, "areast", byteBits(state.getAreaState()));
    xml.leaf(3, "stpanel", byteBits(state.getPanelStatus()));
    xml.leaf(3, "ppe", state.getEventPointer());
    if (state.hasGraphicState()) {
        CGrafic& grafic = state.getGrafic();
        xml.open(3, "grafic");
        // The maps must precede the map elements, since after the first "compgraf" a "mapa" would
        // be read as one of its leaves and ignored.
        for (int m = 0; m < MapCount; ++m) {
            xml.indent(4);
            xml.raw() += "<mapa ";
            xml.attribute("num", intToString(m));
            xml.raw() += '>';
            XmlEscape::append(xml.raw(), grafic.getMapFile(m));
            xml.raw() += "</mapa>\n";
        }
        for (int i = 0; i < grafic.getElementCount(); ++i) {
            const CMapElement* element = grafic.getElement(i);
            xml.open(4, "compgraf");
            xml.leaf(5, "nummapa", element->getMapNumber());
            xml.leaf(5, "tipus", element->getType());
            xml.leaf(5, "posx", element->getPosX());
            xml.leaf(5, "posy", element->getPosY());
            if (element->getArea() != NotSet)
                xml.leaf(5, "area", element->getArea());
            if (element->getZone() != NotSet)
                xml.leaf(5, "zona", element->getZone());
            if (element->getOutput() != NotSet)
                xml.leaf(5, "sortida", element->getOutput());
            if (element->getRelay() != NotSet)
                xml.leaf(5, "rele", element->getRelay());
            xml.close(4, "compgraf");
        }
        xml.close(3, "grafic");
    }
    xml.close(2, "estat");
}

void appendEvent(XmlLines& xml, const CEvent& event, int index)
{
    xml.indent(3);
    xml.raw() += "<event ";
    // For orientation only: the reader does not use this number and adds the events in the order
    // they appear.
    xml.attribute("ord", intToString(index));
    xml.raw() += ">\n";
    xml.leaf(4, "hora", event.getTime());
    xml.leaf(4, "data", event.getDate());
    xml.leaf(4, "contactid", event.getContactId());
    const bool phoneCall = event.isPhoneCall();
    // A zone of 0 is left out for ordinary events but kept for phone calls, which carry a call
    // text in place of the area.
    if (phoneCall || event.getZone() != 0)
        xml.leaf(4, "zona", event.getZone());
    if (phoneCall)
        xml.leaf(4, "descphonecall", event.getPhoneCallText());
    else
        xml.leaf(4, "area", event.getArea());
    // An event read back from a file has no record format; what it carried is
    // written again so that a save does not lose it.
    const int format = event.getRecordFormat();
    const bool stored = format == StoredEventFormat;
    if (format == ContactIdFormat || format == ExtendedContactIdFormat || (stored && !event.getAccount().empty()))
        xml.leaf(4, "abonat", event.getAccount());
    if (format == ExtendedContactIdFormat || (stored && event.getLine() != 0))
        xml.leaf(4, "linia", event.getLine());
    if (format == ExtendedContactIdFormat || (stored && event.getNumber() != 0))
        xml.leaf(4, "numero", event.getNumber());
    xml.close(3, "event");
}

void appendEvents(XmlLines& xml, const CEvents& events)
{
    xml.open(2, "events");
    // Must come before the first event, after which it would be read as an event's leaf and lost.
    xml.leaf(3, "myppe", events.getReadPointer());
    for (int i = 0; i < events.getCount(); ++i)
        appendEvent(xml, *events.getEvent(i), i);
    xml.close(2, "events");
}

} // namespace

// Adds to the text without clearing it, so that several components can follow each other in one
// document. The writer and the direct appends below share that string.
void InstallationFile::appendComponent(CModel& component, std::string& text)
{
    XmlLines xml(text);
    appendComponentStart(xml, component);
    // Both leaves stand before the first code. Placed after one, they would be read in the context
    // "codi", which accepts only "val".
    xml.leaf(2, "busdir", component.getBusDir());
    xml.leaf(2, "descr", component.getDescr());
    for (int i = 0; i < component.getCodeCount(); ++i) {
        const CCodi* code = component.getCode(i);
        xml.indent(2);
        text += "<codi";
        // The id is how the reader finds the code in the loaded model, so only values are restored
        // and no code is created.
        if (!code->getId().empty()) {
            text += ' ';
            xml.attribute("id", code->getId());
        }
        text += ">\n";
        xml.leaf(3, "val", code->getValue());
        xml.close(2, "codi");
    }
    for (int i = 0; i < component.getFlashGroupCount(); ++i)
        appendFlashGroup(xml, *component.getFlashGroup(i));
    appendState(xml, component.getState());
    appendEvents(xml, component.getEvents());
    xml.close(1, "component");
}

// Gives one component block alone, replacing what the text held. It keeps the indentation it has
// inside an installation and has no "instalacio" element around it.
bool InstallationFile::componentToXml(CModel& component, std::string& text)
{
    text.clear();
    appendComponent(component, text);
    return true;
}

bool InstallationFile::installationToXml(CInstalacio& installation, std::string& text)
{
    // The text is emptied once here; everything after it appends, with the client data first and
    // the main panel ahead of the further components.
    text.clear();
    XmlLines xml(text);
    xml.open(0, "instalacio");
    appendDades(xml, installation.getDades());
    // A main panel without a model (a file that held only further components)
    // has nothing to store, and a component element without its model could
    // never be read back.
    CModel& main = installation.getMainComponent();
    if (!main.getModelId().empty())
        appendComponent(main, text);
    for (int i = 0; i < installation.getComponentCount(); ++i)
        appendComponent(*installation.getComponent(i), text);
    xml.close(0, "instalacio");
    return true;
}

bool InstallationFile::save(CInstalacio& installation, std::string& error)
{
    std::string text;
    installationToXml(installation, text);
    // The target is the installation's own path, so setPath() has to come first. When writing
    // fails, the modified marks stay set and the changes still count as unsaved.
    if (!TextFile::writeAtomic(installation.getPath(), text, error))
        return false;
    installation.clearModified();
    return true;
}

bool InstallationFile::load(CInstalacio& installation, const std::string& path, ILogSink* trace, std::string& error)
{
    std::string text;
    // Read before anything is cleared: a file that cannot be read leaves the open installation as
    // it was. Any later failure leaves it empty.
    if (!TextFile::readJoined(path, text, error))
        return false;
    // Also resets the reader's context, cursors and verdict from an earlier file. It must come
    // before parsing, which adds components to those already present.
    installation.clear();
    installation.setTraceSink(trace);
    XmlParser parser;
    parser.setNotify(&installation);
    // The range is given by the index of the last character, so a text of 10 characters passes 0
    // and 9, and an empty one passes -1 as its end.
    const bool parsed = parser.parse(text, 0, static_cast<int>(text.size()) - 1);
    // The trace is lent for this read only.
    installation.setTraceSink(nullptr);
    if (!parsed) {
        error = FormatErrorText;
        installation.clear();
        return false;
    }
    // The parser's result covers only the XML form. The installation's callbacks return nothing,
    // so a refused component or unknown model shows up only in isOk().
    if (!installation.isOk()) {
        // Copied before clear(), which empties the installation's error text.
        error = installation.getError();
        installation.clear();
        return false;
    }
    // The path is empty here, since clear() removed it and the file's path is not stored; a later
    // save() needs setPath() first.
    return true;
}
