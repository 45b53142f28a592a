/*
 * Holds the open installation in memory and rebuilds it from a stream of parsed XML elements.
 * foundNode() picks the component or record that an opened element stands for and remembers its
 * name as the context; foundElement() then stores each leaf value through the cursors. The cursors
 * are plain pointers into objects the components own, so they are dropped before those objects go
 * or another component begins. The first failure sets ok to false and the rest of the read is
 * skipped, while error keeps its text. clear() belongs before each new read, since it resets this
 * reading state together with the data.
 */
#include "document/CInstalacio.h"

#include "document/XmlEscape.h"
#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CEvent.h"
#include "model/CEvents.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CGrafic.h"
#include "model/CMapElement.h"
#include "model/Helpers.h"
#include "platform/ILogSink.h"

namespace {

// Matches no branch of foundElement(), so the leaves below an unknown record are dropped and the
// read goes on.
constexpr const char* IgnoreContext = "IGNORAR";
constexpr const char* YesText = "yes";

// Access codes of a panel that has never been programmed.
constexpr const char* InstallerCodeId = "000";
constexpr const char* FactoryInstallerCode = "7392";
constexpr const char* CraLinkCodeId = "426";
constexpr const char* FactoryCraLinkCode = "5E8C";

constexpr int BitsPerByte = 8;

// The model's own reason, when it gave one, follows on a line of its own.
std::string cannotCreateText(const CModel& model, const std::string& modelId, const std::string& version)
{
    std::string text = "Can not create model: " + modelId + "-" + version;
    if (!model.getLoadError().empty())
        text += "\n" + model.getLoadError();
    return text;
}

// Attributes reach the reader still escaped, so the value is decoded here before it is compared or
// stored.
std::string attributeValue(std::string_view attributes, std::string_view name)
{
    return XmlEscape::decode(getAttribute(attributes, name));
}

// Bit i set where character i is '1'; missing characters count as '0'.
int bitsToByte(const std::string& text)
{
    // The first character is the lowest bit: "101" gives 1 + 4 = 5. Characters after the eighth
    // are ignored.
    int byte = 0;
    for (int i = 0; i < BitsPerByte && i < static_cast<int>(text.size()); ++i)
        if (text[static_cast<size_t>(i)] == '1')
            byte |= 1 << i;
    return byte;
}

} // namespace

CInstalacio::CInstalacio() = default;

CInstalacio::~CInstalacio()
{
    clear();
}

void CInstalacio::setDades(const CDades& data)
{
    // Copies the record's own modified mark too, which may be clear; the installation's mark is
    // therefore set here even if the new data equals the old.
    dades = data;
    modified = true;
}

bool CInstalacio::setMainComponent(const std::string& id, const std::string& modelId, const std::string& version,
                                   const std::string& busDir)
{
    if (!mainComponent.setComponentId(id) || !mainComponent.setModelId(modelId)
        || !mainComponent.setVersion(version) || !mainComponent.setBusDir(busDir))
        return false;
    // The identity has already changed at this point, so the mark is set even if the model
    // definition then fails to load.
    modified = true;
    if (mainComponent.load())
        return true;
    // The controller reports this text; without it the installer would see
    // whatever failed last, or nothing.
    error = cannotCreateText(mainComponent, modelId, version);
    return false;
}

CModel* CInstalacio::getComponent(int i) const
{
    if (i < 0 || i >= getComponentCount())
        return nullptr;
    return components[static_cast<size_t>(i)].get();
}

int CInstalacio::addComponent(const std::string& id, const std::string& modelId, const std::string& version)
{
    // Built outside the list and moved in only after the definition has loaded, so a failure
    // leaves the list and the modified mark as they were. With two further components present, the
    // new one gets index 2.
    auto component = std::make_unique<CModel>();
    if (!component->setComponentId(id) || !component->setModelId(modelId) || !component->setVersion(version)
        || !component->load()) {
        error = cannotCreateText(*component, modelId, version);
        return -1;
    }
    components.push_back(std::move(component));
    modified = true;
    return getComponentCount() - 1;
}

bool CInstalacio::setComponentBusDir(const std::string& id, const std::string& busDir)
{
    // Nothing keeps two components from having the same id; the search stops at the first and
    // leaves a later one unchanged.
    for (const auto& component : components) {
        if (component->getComponentId() == id) {
            modified = true;
            return component->setBusDir(busDir);
        }
    }
    return false;
}

bool CInstalacio::removeComponent(int i)
{
    if (i < 0 || i >= getComponentCount()) {
        error = "Out of range";
        return false;
    }
    // Destroys the component and moves the later ones down by one: after removing index 1, the
    // former index 2 is 1. Pointers from getComponent() to the removed component are then invalid.
    components.erase(components.begin() + i);
    modified = true;
    return true;
}

// Forgets the records being filled but not the component; openComponent() chooses that one right
// afterwards.
void CInstalacio::resetCursors()
{
    currentCode = nullptr;
    currentEvent = nullptr;
    currentFlashGroup = nullptr;
    currentFile = nullptr;
    currentMapElement = nullptr;
    // One before the first row, because foundNode() increments it on each "element": the first row
    // becomes 0.
    elementIndex = -1;
    columnIndex = 0;
}

// Makes the reader ready for another file. Setting ok again is what lets a read start after a
// failed one; the trace sink is not touched, as load() sets and removes it.
void CInstalacio::resetReading()
{
    currentComponent = nullptr;
    resetCursors();
    context.clear();
    ok = true;
    mainComponentRead = false;
}

void CInstalacio::clear()
{
    // Goes first, so that no cursor still points into a component when the list is destroyed.
    resetReading();
    components.clear();
    mainComponent.clear();
    dades.reset();
    error.clear();
    path.clear();
    modified = false;
}

bool CInstalacio::setPath(const std::string& filePath)
{
    // The path is not part of the stored XML, so changing it does not mark the installation
    // modified.
    path = filePath;
    return true;
}

bool CInstalacio::isModified()
{
    // Changes made directly in the data or in a component are gathered into the installation's own
    // mark, which then stays set until clearModified(). This is why the query is not const.
    if (mainComponent.isModified() || dades.isModified()) {
        modified = true;
        return true;
    }
    for (const auto& component : components) {
        if (component->isModified()) {
            modified = true;
            return true;
        }
    }
    return modified;
}

// The marks of the data and of every component must be cleared as well; one left set would raise
// the installation's mark again at the next isModified().
void CInstalacio::clearModified()
{
    modified = false;
    dades.clearModified();
    mainComponent.clearModified();
    for (const auto& component : components)
        component->clearModified();
}

// A code the model has is returned even if its value is empty; the factory code stands in only
// when the model lacks the code.
const std::string& CInstalacio::accessCode(const char* codeId, const char* factoryCode)
{
    if (CCodi* code = mainComponent.findCode(codeId))
        return code->getValue();
    // Kept in a member because the caller gets a reference. Both access codes share this string,
    // so a caller that needs both copies the first before asking for the second.
    accessCodeFallback = factoryCode;
    return accessCodeFallback;
}

const std::string& CInstalacio::getInstallerCode()
{
    return accessCode(InstallerCodeId, FactoryInstallerCode);
}

const std::string& CInstalacio::getCraLinkCode()
{
    return accessCode(CraLinkCodeId, FactoryCraLinkCode);
}

// --- Reading an installation file -------------------------------------------
//
// Leaves are read by the context, the last node opened, whatever their actual
// parent: the writer puts every leaf before the first node among its siblings.

void CInstalacio::discardCurrentComponent()
{
    // The main panel is a member and cannot be erased, so it is emptied; a further component is
    // removed from the list, which also destroys it.
    if (currentComponent == &mainComponent) {
        mainComponent.clear();
    } else if (currentComponent != nullptr) {
        for (auto it = components.begin(); it != components.end(); ++it) {
            if (it->get() == currentComponent) {
                components.erase(it);
                break;
            }
        }
    }
    currentComponent = nullptr;
}

void CInstalacio::openComponent(std::string_view attributes)
{
    // The cursors point into the previous component: nothing of it may be
    // reached from this one.
    resetCursors();
    const std::string id = attributeValue(attributes, "id");
    // The id alone decides where the block goes: "0" fills the main panel and any other id, even
    // an empty or repeated one, adds a further component.
    if (id == MainComponentId) {
        // Which of two main panels the installation has cannot be told:
        // keeping either would lose the other with all its programming.
        if (mainComponentRead) {
            error = "More than one main component (component 0) in the file";
            ok = false;
            return;
        }
        mainComponentRead = true;
        currentComponent = &mainComponent;
    } else {
        // The list holds owning pointers, so the plain pointer taken next stays valid when the
        // list grows and moves its entries.
        components.push_back(std::make_unique<CModel>());
        currentComponent = components.back().get();
    }
    currentComponent->setComponentId(id);

    const std::string modelId = attributeValue(attributes, "model");
    const std::string version = attributeValue(attributes, "versio");
    // Both are needed to find the model definition. If both are missing, the version is the one
    // reported.
    if (modelId.empty() || version.empty()) {
        error = version.empty() ? "Can not determine version" : "Can not determine model";
        ok = false;
    } else {
        currentComponent->setModelId(modelId);
        currentComponent->setVersion(version);
        // Loading comes before any child element is read: codes and flash groups are looked up in
        // the loaded model, not created from the file.
        if (!currentComponent->load()) {
            error = cannotCreateText(*currentComponent, modelId, version);
            ok = false;
        }
    }
    // A component that could not be built is not kept half-made.
    if (!ok)
        discardCurrentComponent();
}

void CInstalacio::foundNode(std::string_view name, std::string_view attributes)
{
    // Traced before the check of ok, so the trace also shows the elements that follow a failure.
    if (trace != nullptr) {
        std::string line = "foundNode: ";
        line.append(name).append(" atr: ").append(attributes).append("\n");
        trace->append(line);
    }
    if (!ok)
        return;

    // Set for every opened element, including "dades", "estat", "grafic" and "events", which need
    // no cursor of their own. Lookups below may replace it with IgnoreContext.
    context = std::string(name);
    if (name == "component") {
        openComponent(attributes);
    } else if (name == "codi" || name == "grup-flash" || name == "compgraf" || name == "event") {
        // These records belong to a component; outside one there is nowhere to store them, so
        // their leaves are ignored.
        if (currentComponent == nullptr) {
            context = IgnoreContext;
        } else if (name == "codi") {
            currentCode = currentComponent->findCode(attributeValue(attributes, "id"));
            if (currentCode == nullptr)
                context = IgnoreContext;
        } else if (name == "grup-flash") {
            currentFlashGroup = currentComponent->findFlashGroup(attributeValue(attributes, "id"));
            // Row and column are counted, not read from the file, so the count starts again with
            // each group.
            elementIndex = -1;
            columnIndex = 0;
            if (currentFlashGroup == nullptr)
                context = IgnoreContext;
        } else if (name == "compgraf") {
            auto element = std::make_unique<CMapElement>();
            // The plain pointer is taken before ownership moves to the graphic state, so that the
            // leaves that follow can still reach the new element. Events below are handled the
            // same way.
            currentMapElement = element.get();
            currentComponent->getState().getGrafic().addElement(std::move(element));
        } else {
            auto event = std::make_unique<CEvent>();
            currentEvent = event.get();
            currentComponent->getEvents().addEvent(std::move(event));
        }
    } else if (name == "element") {
        ++elementIndex;
        columnIndex = 0;
    } else if (name == "fitxer") {
        // A file entry is looked up in the group opened last. Without a known group there is no
        // search, and the entry's name is ignored.
        currentFile = currentFlashGroup ? currentFlashGroup->findFile(attributeValue(attributes, "id")) : nullptr;
        if (currentFile == nullptr)
            context = IgnoreContext;
    }
    // Reading marks the installation modified as well; it counts as saved only after
    // clearModified().
    modified = true;
}

void CInstalacio::foundElement(std::string_view name, std::string_view rawValue, std::string_view attributes)
{
    if (trace != nullptr) {
        std::string line = "foundElement: ";
        line.append(name).append(" atr: ").append(attributes).append(" val: ").append(rawValue).append("\n");
        trace->append(line);
    }
    if (!ok)
        return;

    // Decoded once here, so the leaf readers below get plain text.
    const std::string value = XmlEscape::decode(rawValue);
    if (context == "dades") {
        readDadesLeaf(name, value);
    } else if (context == "component") {
        if (currentComponent != nullptr && name == "busdir")
            currentComponent->setBusDir(value);
        else if (currentComponent != nullptr && name == "descr")
            currentComponent->setDescr(value);
    } else if (context == "codi") {
        if (name == "val" && currentCode != nullptr)
            currentCode->setValue(value);
    } else if (context == "element") {
        // Columns have no number in the file: the third "col" of the second "element" is stored at
        // row 1, column 2. An empty column must therefore still be present, or later ones would
        // shift left.
        if (name == "col" && currentFlashGroup != nullptr) {
            currentFlashGroup->setColumnValue(elementIndex, columnIndex, value);
            ++columnIndex;
        }
    } else if (context == "fitxer") {
        if (name == "nom" && currentFile != nullptr)
            currentFile->setFileName(value);
    } else if (context == "estat") {
        if (currentComponent != nullptr)
            readStateLeaf(name, value);
    } else if (context == "grafic") {
        if (currentComponent != nullptr && name == "mapa")
            currentComponent->getState().getGrafic().setMapFile(stringToInt(attributeValue(attributes, "num")),
                                                                value);
    } else if (context == "compgraf") {
        if (currentMapElement != nullptr)
            readMapElementLeaf(name, value);
    } else if (context == "events") {
        if (currentComponent != nullptr && name == "myppe")
            currentComponent->getEvents().setReadPointer(stringToInt(value));
    } else if (context == "event") {
        if (currentEvent != nullptr)
            readEventLeaf(name, value);
    }
    modified = true;
}

// Closing an element does not bring back the context of its parent. A leaf placed after a closed
// child would still be read in the child's context.
void CInstalacio::endNode(std::string_view, std::string_view)
{
}

void CInstalacio::readDadesLeaf(std::string_view name, const std::string& value)
{
    // Unknown names are skipped, and a field missing from the file keeps the value that clear()
    // gave it. The two flags become true only for exactly "yes".
    if (name == "nominstal") dades.setNomInstal(value);
    else if (name == "nomclient") dades.setNomClient(value);
    else if (name == "direccio") dades.setDireccio(value);
    else if (name == "telefon") dades.setTelefon(value);
    else if (name == "email") dades.setEmail(value);
    else if (name == "telfconexio") dades.setTelfConexio(value);
    else if (name == "telfconexioCSD") dades.setTelfConexioCSD(value);
    else if (name == "tipusconexio") dades.setTipusConexio(stringToInt(value));
    else if (name == "baudrate") dades.setBaudrate(stringToInt(value));
    else if (name == "callback") dades.setCallback(value == YesText);
    else if (name == "especial") dades.setEspecial(value == YesText);
    else if (name == "ipdest") dades.setIpDest(value);
    else if (name == "ipport") dades.setIpPort(stringToInt(value));
    else if (name == "ipgprsdest") dades.setIpGprsDest(value);
    else if (name == "ipgprsport") dades.setIpGprsPort(stringToInt(value));
    else if (name == "ipcralnkdest") dades.setIpCraLnkDest(value);
    else if (name == "ipcralnkport") dades.setIpCraLnkPort(stringToInt(value));
}

void CInstalacio::readStateLeaf(std::string_view name, const std::string& value)
{
    CEstat& state = currentComponent->getState();
    // The four zone strings differ only in the setter, so the name selects it and one loop serves
    // them all. For "0100" the setter is called once, with zone 1.
    bool (CEstat::*setZone)(int) = nullptr;
    if (name == "detectz") setZone = &CEstat::setZoneDetected;
    else if (name == "alarmz") setZone = &CEstat::setZoneAlarm;
    else if (name == "omitz") setZone = &CEstat::setZoneBypassed;
    else if (name == "averiaz") setZone = &CEstat::setZoneFailure;

    if (setZone != nullptr) {
        // Only sets bits: a zone stored as '0' keeps what it had.
        for (size_t i = 0; i < value.size(); ++i)
            if (value[i] == '1')
                (state.*setZone)(static_cast<int>(i));
    } else if (name == "areast") {
        state.setAreaState(bitsToByte(value));
    } else if (name == "stpanel") {
        state.setPanelStatus(bitsToByte(value));
    } else if (name == "ppe") {
        state.setEventPointer(stringToInt(value));
    }
}

void CInstalacio::readMapElementLeaf(std::string_view name, const std::string& value)
{
    CMapElement& element = *currentMapElement;
    // Converted before the name is known because all leaves of this record are numbers. A leaf
    // that is absent leaves the new element's own value in place.
    const int number = stringToInt(value);
    if (name == "nummapa") element.setMapNumber(number);
    else if (name == "tipus") element.setType(number);
    else if (name == "posx") element.setPosX(number);
    else if (name == "posy") element.setPosY(number);
    else if (name == "area") element.setArea(number);
    else if (name == "zona") element.setZone(number);
    else if (name == "sortida") element.setOutput(number);
    else if (name == "rele") element.setRelay(number);
}

void CInstalacio::readEventLeaf(std::string_view name, const std::string& value)
{
    // Callers make sure the event cursor is set. The event is already in the component's list, so
    // its fields are filled in place and nothing has to be added at the end.
    CEvent& event = *currentEvent;
    if (name == "hora") event.setTime(value);
    else if (name == "data") event.setDate(value);
    else if (name == "contactid") event.setContactId(value);
    else if (name == "zona") event.setZone(stringToInt(value));
    else if (name == "area") event.setArea(stringToInt(value));
    else if (name == "abonat") event.setAccount(value);
    else if (name == "linia") event.setLine(stringToInt(value));
    else if (name == "numero") event.setNumber(stringToInt(value));
    else if (name == "descphonecall") event.setPhoneCallText(value);
}
