#include "model/CModel.h"

#include "platform/JoinedLines.h"

#include "model/CCodi.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CMesura.h"
#include "model/CModelList.h"
#include "model/Helpers.h"
#include "model/XmlParser.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

const char* const CModel::ModelFolder = "models";
const char* const CModel::BeyondFramesText =
    ", beyond the panel memory the frames reach (addresses 0000 to 1FFF, offsets up to 255)";

namespace {

// Write frames and the address echo of read replies carry the high byte of
// an address in the five bits beside the count: 8 KB of each memory.
constexpr int LastCarriedAddress = 0x1FFF;
// Read requests and RAM writes carry the offset in a byte of its own; the
// second write of a code longer than 8 bytes adds 8 to it.
constexpr int LastCarriedOffset = 0xFF;
constexpr int WriteBytes = 8;
// Address texts go out as their first four digits.
constexpr size_t AddressDigits = 4;

struct TypeKeyword {
    std::string_view keyword;
    int32_t type;
};

// Code types by the keyword of a tipus leaf; "lstring" is a string held in
// lower case.
const TypeKeyword TypeKeywords[] = {
    {"bitmask", CCodi::TypeBitmask},
    {"decimal", CCodi::TypeDecimal},
    {"nibble4", CCodi::TypeNibble4},
    {"nibble6", CCodi::TypeNibble6},
    {"nibble28", CCodi::TypeNibble28},
    {"string", CCodi::TypeString},
    {"lstring", CCodi::TypeString},
    {"horaquart", CCodi::TypeHoraQuart},
    {"nibble2", CCodi::TypeNibble2},
    {"nibble8", CCodi::TypeNibble8},
    {"sortida", CCodi::TypeSortida},
    {"nibble2_1N", CCodi::TypeNibble2_1N},
    {"nibble16", CCodi::TypeNibble16},
};

// 0 (which every setter refuses) for an unknown keyword; letter case counts.
int32_t codeTypeOf(std::string_view keyword)
{
    for (const TypeKeyword& entry : TypeKeywords) {
        if (entry.keyword == keyword) {
            return entry.type;
        }
    }
    return 0;
}

int32_t eventFormatOf(std::string_view keyword)
{
    if (keyword == "vx5ev") {
        return EventLogCompact;
    }
    if (keyword == "vx5ev_cid") {
        return EventLogContactId;
    }
    if (keyword == "contactid-extended") {
        return EventLogContactIdExtended;
    }
    return EventLogOther;
}

// Descriptions, code values and bit names may come in several languages; only
// English or untagged texts are taken, so the last of those wins.
bool isEnglish(std::string_view attributes)
{
    std::string lang = getAttribute(attributes, "lang");
    return lang.empty() || lang == "en";
}

// A decimal fraction as a text stream reads it, in the C locale whatever the
// user's settings: "3.3" is always three point three.
bool readFraction(std::string_view text, float& number)
{
    size_t i = 0;
    while (i < text.size() && isStreamBlank(text[i])) {
        ++i;
    }
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-') {
        ++i;
    }
    double value = 0.0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value)
        || std::fabs(value) > std::numeric_limits<float>::max()) {
        return false;
    }
    number = static_cast<float>(value);
    return true;
}

// The fill rule of an omplir leaf: one character fills at the right; '+' and
// a character fill with it at the right; any other two characters fill with
// the first at the left. Other lengths leave the fill as it is.
void applyFill(CCodi& code, std::string_view text)
{
    if (text.size() == 1) {
        code.setFill(text[0], true);
    } else if (text.size() == 2 && text[0] == '+') {
        code.setFill(text[1], true);
    } else if (text.size() == 2) {
        code.setFill(text[0], false);
    }
}

void readBitDescr(std::string_view value, std::string_view attributes, CCodi* code, CGrup* group)
{
    std::string bit = getAttribute(attributes, "bit");
    int32_t number = 0;
    if (bit.empty() || !isEnglish(attributes) || !readDecimal(bit, number) || number < 1) {
        return;
    }
    // Bits are numbered 1 to 8 in the file; the setters refuse the rest.
    int index = number - 1;
    if (code != nullptr) {
        code->setBitDescr(index, value);
    } else if (group != nullptr) {
        group->setBitDescr(index, value);
    }
}


} // namespace

CModel::CModel()
    : state(DefaultZoneCount)
{
}

CModel::~CModel()
{
    clear();
}

namespace {

// The model and version of a component come from the installation file and
// become the name of a file in the models folder: a name that climbs out of
// the folder, or holds what no catalogue file name holds, is no model of it.
bool isFileNamePart(const std::string& text)
{
    if (text.find("..") != std::string::npos)
        return false;
    for (unsigned char c : text)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

bool CModel::load()
{
    loadError.clear();
    if (modelId.empty() || version.empty()) {
        return false;
    }
    if (!isFileNamePart(modelId) || !isFileNamePart(version)) {
        loadError = "Component " + componentId + " names model \"" + modelId + "\" version \"" + version +
                    "\": neither may hold '/', '\\', \"..\" or control characters";
        return false;
    }
    std::string path = std::string(ModelFolder) + "/" + modelId + "-" + version + ".xml";
    return readFile(path, modelId, version);
}

bool CModel::loadFile(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return readFile(path, CModelList::modelIdOf(name), CModelList::versionOf(name));
}

bool CModel::readFile(const std::string& path, std::string nameId, std::string nameVersion)
{
    loadError.clear();
    std::string text;
    const WholeFile read = readJoinedLines(path, text, MaxWholeFileBytes);
    if (read != WholeFile::Read) {
        // A missing model says no more than that the model cannot be made;
        // one refused for its size says why.
        if (read == WholeFile::TooLarge)
            loadError = readFailedText(path, read, MaxWholeFileBytes);
        return false;
    }
    modelId = std::move(nameId);
    version = std::move(nameVersion);
    // A component may be loaded again: start from a clean model, keeping the
    // identity and bus addresses the installation gave it.
    groups.clear();
    codes.clear();
    codeIndex.clear();
    flashGroups.clear();
    rootGroup.clear();
    stateRootGroup.clear();
    zoneCount = 0;
    wirelessPerZone = 0;
    resetStateAndEvents();
    resetReading();

    XmlParser parser;
    parser.setNotify(this);
    if (text.empty()) {
        return false;
    }
    return parser.parse(text, 0, static_cast<int>(text.size()) - 1) && checkCodePlaces();
}

bool CModel::checkCodePlaces()
{
    // A code the frames cannot carry would be written over another one's
    // bytes and read back from them, with no error on either side.
    for (const auto& code : codes) {
        if (!checkCodePlace(*code, code->getAddress())) {
            return false;
        }
    }
    if (state.hasCoverage() && !checkCodePlace(state.getCoverageCode(), state.getCoverageCode().getAddress())) {
        return false;
    }
    // A block is read and written where its first code lies: at its
    // address, or where the panel's address lookup places it. With neither,
    // its chunks would go to whatever the empty address reads as.
    for (const auto& group : groups) {
        if (!group->isSeguits() || group->getCodeCount() == 0) {
            continue;
        }
        const CCodi& first = *group->getCode(0);
        if (first.getAddress().empty() && first.getKpAddress().empty()) {
            loadError = blockWithoutPlaceText(*group) + "its first code " + first.getDescr() + " (" + first.getId() +
                        ") has neither an address nor a keypad address";
            return false;
        }
        std::string place;
        const int k = blockCodeBeyondFrames(*group, place);
        if (k >= 0) {
            const CCodi& code = *group->getCode(k);
            loadError = "Code " + code.getDescr() + " (" + code.getId() + ") lies at " + place + BeyondFramesText;
            return false;
        }
    }
    return true;
}

std::string CModel::blockWithoutPlaceText(const CGrup& group)
{
    return "Block group " + group.getDescr() + " has no place in the panel memory: ";
}

int CModel::blockCodeBeyondFrames(const CGrup& group, std::string& place)
{
    // The codes of a block lie after its first one, one every stride bytes.
    // A block in RAM is written at its first code's address with the offset
    // of each chunk in a byte of its own, so only that address is carried.
    // A first code without address is checked once the panel has placed it.
    CCodi* first = group.getCodeCount() > 0 ? group.getCode(0) : nullptr;
    if (!first || first->getAddress().empty() || first->getMemory() == CCodi::MemoryRam) {
        return -1;
    }
    const int64_t address = hexToInt(first->getAddress());
    const int64_t stride = group.getDistancia() != 0 ? group.getDistancia() : first->updateSize();
    for (int k = 1; k < group.getCodeCount(); ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%04llX", static_cast<unsigned long long>(address + k * stride));
        place = placeBeyondFrames(*group.getCode(k), text);
        if (!place.empty()) {
            return k;
        }
    }
    return -1;
}

bool CModel::checkCodePlace(CCodi& code, const std::string& address)
{
    const std::string place = placeBeyondFrames(code, address);
    if (place.empty()) {
        return true;
    }
    loadError = "Code " + code.getDescr() + " (" + code.getId() + ") lies at " + place + BeyondFramesText;
    return false;
}

std::string CModel::placeBeyondFrames(CCodi& code, const std::string& address)
{
    const int64_t size = std::max(code.updateSize(), 1);
    const int64_t lastOffset = code.getOffset() + (size > WriteBytes ? WriteBytes : 0);
    const int64_t first = address.empty() ? 0 : hexToInt(address);
    // An EEPROM write adds the offset to the address it carries, while a RAM
    // write carries the offset in a byte of its own for the panel to add:
    // only the address itself must fit then.
    int64_t lastCarried = first;
    if (code.getMemory() != CCodi::MemoryRam && !address.empty()) {
        lastCarried = first + code.getOffset() + size - 1;
    }
    if (address.size() <= AddressDigits && lastCarried <= LastCarriedAddress && lastOffset <= LastCarriedOffset) {
        return std::string();
    }
    std::string place;
    if (!address.empty()) {
        place = code.getMemory() == CCodi::MemoryRam ? "RAM " : "EEPROM ";
        place += address;
    }
    if (code.getOffset() != 0) {
        place += (place.empty() ? "offset " : " + offset ") + std::to_string(code.getOffset());
    }
    return place;
}

void CModel::resetReading()
{
    currentGroup = nullptr;
    currentCode = nullptr;
    currentFlashGroup = nullptr;
    stateMode = false;
    currentColumn = -1;
    currentMeasure = nullptr;
    context = Context::None;
    currentMeasureType = MeasureNone;
    currentFile = nullptr;
}

void CModel::resetStateAndEvents()
{
    // Back to the construction state, so that a component never keeps the
    // previous panel's measures, coverage code, event read pointer or ring.
    events.reset();
    state.clear();
}

void CModel::clear()
{
    // Groups only point at codes, so the order of deletion does not matter;
    // the root groups are emptied before anything could reach a deleted code.
    rootGroup.clear();
    stateRootGroup.clear();
    groups.clear();
    codeIndex.clear();
    codes.clear();
    flashGroups.clear();
    resetStateAndEvents();
    componentId.clear();
    modelId.clear();
    version.clear();
    renamed = false;
    zoneCount = 0;
    wirelessPerZone = 0;
    resetReading();
}

CCodi* CModel::findCode(const std::string& id) const
{
    auto found = codeIndex.find(id);
    return found == codeIndex.end() ? nullptr : found->second;
}

CFlashGrup* CModel::findFlashGroup(std::string_view id) const
{
    for (const auto& group : flashGroups) {
        if (group->getId() == id) {
            return group.get();
        }
    }
    return nullptr;
}

CCodi* CModel::getCode(int index) const
{
    if (index < 0 || index >= getCodeCount()) {
        return nullptr;
    }
    return codes[index].get();
}

CFlashGrup* CModel::getFlashGroup(int index) const
{
    if (index < 0 || index >= getFlashGroupCount()) {
        return nullptr;
    }
    return flashGroups[index].get();
}

CGrup* CModel::getGroup(int index) const
{
    if (index < 0 || index >= getGroupCount()) {
        return nullptr;
    }
    return groups[index].get();
}

bool CModel::setBusDir(std::string_view text)
{
    if (!isHex(text)) {
        return false;
    }
    busDir = text;
    return true;
}

bool CModel::setComponentId(std::string_view text)
{
    componentId = text;
    return true;
}

bool CModel::setModelId(std::string_view text)
{
    modelId = text;
    return true;
}

bool CModel::setVersion(std::string_view text)
{
    version = text;
    return true;
}

bool CModel::setDescr(std::string_view text)
{
    // The name is saved with the installation: a new one is an edit.
    if (text != rootGroup.getDescr()) {
        renamed = true;
    }
    return rootGroup.setDescr(text);
}

bool CModel::isModified() const
{
    if (renamed || rootGroup.isModified() || stateRootGroup.isModified() || state.getGrafic().isModified()) {
        return true;
    }
    for (const auto& group : flashGroups) {
        if (group->isModified()) {
            return true;
        }
    }
    return false;
}

void CModel::clearModified()
{
    renamed = false;
    rootGroup.clearModified();
    stateRootGroup.clearModified();
    state.getGrafic().clearModified();
    for (const auto& group : flashGroups) {
        group->clearModified();
    }
}

bool CModel::setStatusBytes(const uint8_t* bytes, size_t length)
{
    return state.setStatusBytes(bytes, length);
}

// ---------------------------------------------------------------------------
// Reading of the model file

void CModel::foundNode(std::string_view name, std::string_view attributes)
{
    Context next = Context::Other;
    if (name == "model") {
        rootGroup.clear();
        // A file whose model element lacks id or versio keeps the ones its
        // name gave, so installations saved with it reopen.
        std::string id = getAttribute(attributes, "id");
        if (!id.empty()) {
            modelId = id;
        }
        std::string versio = getAttribute(attributes, "versio");
        if (!versio.empty()) {
            version = versio;
        }
        next = Context::Model;
    } else if (name == "grup" || name == "subgrup" || name == "intgrup") {
        openGroup(name, attributes);
        next = name == "grup" ? Context::Grup : name == "subgrup" ? Context::Subgrup : Context::Intgrup;
    } else if (name == "codi") {
        openCode(attributes);
        next = Context::Codi;
    } else if (name == "grup-flash") {
        openFlashGroup(attributes);
        next = Context::GrupFlash;
    } else if (name == "columna") {
        openColumn();
        next = Context::Columna;
    } else if (name == "fitxer") {
        openFile(attributes);
        next = Context::Fitxer;
    } else if (name == "estat") {
        stateMode = true;
        next = Context::Estat;
    } else if (name == "cobertura") {
        // The coverage code is read like any code, but belongs to the
        // live-state record: no group, not in the list of codes.
        state.setCoverage(true);
        currentCode = &state.getCoverageCode();
        next = Context::Codi;
    } else if (name == "analogic") {
        next = Context::Analogic;
    } else if (name == "tcvzona") {
        std::string formula = getAttribute(attributes, "formula");
        currentMeasureType = formula.size() == 1 && formula[0] >= 'A' && formula[0] <= 'D'
            ? MeasureZoneA + (formula[0] - 'A')
            : MeasureNone;
    } else if (name == "tcvalim") {
        currentMeasureType = MeasureAuxSupply;
    } else if (name == "tcvmonitor") {
        currentMeasureType = MeasureMonitor;
    } else if (name == "sortides") {
        currentMeasureType = MeasureOutput;
    } else if (name == "reles") {
        currentMeasureType = MeasureRelay;
    } else if (name == "mesura") {
        openMeasure(attributes);
        next = Context::Mesura;
    } else if (name == "mesuraAC") {
        openSupplyMeasure();
        next = Context::Mesura;
    } else if (name == "events") {
        next = Context::Events;
    }
    context = next;
}

void CModel::endNode(std::string_view name, std::string_view)
{
    if (name == "estat") {
        stateMode = false;
    }
}

void CModel::foundElement(std::string_view name, std::string_view value, std::string_view attributes)
{
    switch (context) {
    case Context::Model:
        readModelLeaf(name, value, attributes);
        break;
    case Context::Grup:
    case Context::Subgrup:
    case Context::Intgrup:
        readGroupLeaf(name, value, attributes);
        break;
    case Context::Codi:
        readCodeLeaf(name, value, attributes);
        break;
    case Context::GrupFlash:
        readFlashGroupLeaf(name, value, attributes);
        break;
    case Context::Columna:
        readColumnLeaf(name, value, attributes);
        break;
    case Context::Fitxer:
        readFileLeaf(name, value, attributes);
        break;
    case Context::Estat:
        readStateLeaf(name);
        break;
    case Context::Analogic:
        if (name == "vdd") {
            float vdd = 0.0f;
            if (readFraction(value, vdd)) {
                state.setVdd(vdd);
            }
        }
        break;
    case Context::Mesura:
        readMeasureLeaf(name, value, attributes);
        break;
    case Context::Events:
        readEventsLeaf(name, value);
        break;
    case Context::None:
    case Context::Other:
        break;
    }
}

void CModel::openGroup(std::string_view name, std::string_view attributes)
{
    // A grup hangs under the tree root, a subgrup under the grup read last in
    // that tree, an intgrup under the subgrup read last in that grup. A file
    // that breaks this nesting gets no group, and the codes that follow are
    // dropped rather than put into some unrelated group.
    CGrup* parent = &treeRoot();
    if (name != "grup") {
        parent = parent->getSubgroup(parent->getSubgroupCount() - 1);
        if (parent != nullptr && name == "intgrup") {
            parent = parent->getSubgroup(parent->getSubgroupCount() - 1);
        }
    }
    if (parent == nullptr) {
        currentGroup = nullptr;
        currentCode = nullptr;
        return;
    }
    groups.push_back(std::make_unique<CGrup>());
    CGrup* group = groups.back().get();
    parent->addSubgroup(group);
    currentGroup = group;

    group->setId(getAttribute(attributes, "id"));
    if (getAttribute(attributes, "type") == "bits") {
        group->setBits();
    }
    std::string caract = getAttribute(attributes, "caract");
    if (caract == "seguits") {
        group->setSeguits();
    } else if (caract == "norecv") {
        group->setNoRecv();
    } else if (caract == "nosend") {
        group->setNoSend();
    } else if (caract == "girat") {
        group->setGirat(true);
    }
    int32_t distancia = 0;
    if (readDecimal(getAttribute(attributes, "distancia"), distancia)) {
        group->setDistancia(distancia);
    }
}

void CModel::openCode(std::string_view attributes)
{
    if (currentGroup == nullptr) {
        currentCode = nullptr;
        return;
    }
    // A code already read under another group is the same code: its value is
    // shared by every group that lists it.
    std::string id = getAttribute(attributes, "id");
    CCodi* code = findCode(id);
    if (code == nullptr) {
        codes.push_back(std::make_unique<CCodi>());
        code = codes.back().get();
        code->setId(id);
        codeIndex.emplace(std::move(id), code);
    }
    currentCode = code;
    currentGroup->addCode(code);
    if (getAttribute(attributes, "caract") == "noedit") {
        code->setEditable(false);
    }
}

void CModel::openFlashGroup(std::string_view attributes)
{
    flashGroups.push_back(std::make_unique<CFlashGrup>());
    CFlashGrup* group = flashGroups.back().get();
    // Flash groups hang under the code tree, also when declared inside estat.
    group->setParent(&rootGroup);
    group->setId(getAttribute(attributes, "id"));
    currentFlashGroup = group;
    currentColumn = -1;
    currentFile = nullptr;
}

void CModel::openColumn()
{
    currentColumn = currentFlashGroup != nullptr ? currentFlashGroup->addColumn() : -1;
}

void CModel::openFile(std::string_view attributes)
{
    if (currentFlashGroup == nullptr) {
        currentFile = nullptr;
        return;
    }
    auto file = std::make_unique<CFitxer>();
    file->setId(getAttribute(attributes, "id"));
    if (getAttribute(attributes, "caract") == "ROM") {
        file->setRom(true);
    }
    currentFile = file.get();
    currentFlashGroup->addFile(file.release());
}

void CModel::openMeasure(std::string_view attributes)
{
    auto measure = std::make_unique<CMesura>();
    // A type outside 1-10 leaves the measure without type.
    measure->setType(getAttribute(attributes, "formula") == "TEMP" ? MeasureTemperature : currentMeasureType);
    currentMeasure = measure.get();
    // The list follows the enclosing kind, also for a temperature.
    if (currentMeasureType == MeasureOutput) {
        state.addOutput(std::move(measure));
    } else if (currentMeasureType == MeasureRelay) {
        state.addRelay(std::move(measure));
    } else {
        state.addAnalog(std::move(measure));
    }
}

void CModel::openSupplyMeasure()
{
    auto measure = std::make_unique<CMesura>();
    measure->setType(MeasureSupply);
    currentMeasure = measure.get();
    state.setAcMeasure(std::move(measure));
}

void CModel::readModelLeaf(std::string_view name, std::string_view value, std::string_view attributes)
{
    int32_t number = 0;
    if (name == "descr") {
        if (isEnglish(attributes)) {
            rootGroup.setDescr(value);
        }
    } else if (name == "zones") {
        if (!readDecimal(value, number) || number > CEstat::MaxZones
            || static_cast<int64_t>(number) * wirelessPerZone > CEstat::MaxWirelessDevices) {
            return;
        }
        if (number >= 0) {
            zoneCount = number;
        }
        state.setZoneCount(number);
        rebuildWirelessTable(static_cast<int64_t>(zoneCount) * wirelessPerZone);
    } else if (name == "arees") {
        if (readDecimal(value, number)) {
            state.setAreaCount(number);
        }
    } else if (name == "vrxzona") {
        if (!readDecimal(value, number)
            || static_cast<int64_t>(number) * zoneCount > CEstat::MaxWirelessDevices) {
            return;
        }
        if (number >= 0) {
            wirelessPerZone = number;
        }
        rebuildWirelessTable(static_cast<int64_t>(number) * zoneCount);
    } else if (isHex(value)) {
        if (name == "busdir") {
            busDir = value;
        } else if (name == "buslocal") {
            busLocal = value;
        } else if (name == "busremot") {
            busRemote = value;
        } else if (name == "busdigital") {
            busDigital = value;
        }
    }
}

void CModel::rebuildWirelessTable(int64_t devices)
{
    state.setWirelessCount(devices > 0 ? static_cast<int>(devices) : 0);
}

void CModel::readGroupLeaf(std::string_view name, std::string_view value, std::string_view attributes)
{
    if (currentGroup == nullptr) {
        return;
    }
    if (name == "descr") {
        if (isEnglish(attributes)) {
            currentGroup->setDescr(value);
        }
    } else if (name == "busdir") {
        currentGroup->setBusDir(value);
    } else if (name == "bitdescr" && context != Context::Grup) {
        readBitDescr(value, attributes, nullptr, currentGroup);
    }
}

void CModel::readCodeLeaf(std::string_view name, std::string_view value, std::string_view attributes)
{
    if (currentCode == nullptr) {
        return;
    }
    CCodi& code = *currentCode;
    if (name == "val") {
        if (isEnglish(attributes)) {
            code.setDefaultValue(value);
        }
    } else if (name == "kpaddress") {
        code.setKpAddress(value);
        code.setUserCode(getAttribute(attributes, "usuari") == "1");
    } else if (name == "tipus") {
        if (value == "lstring") {
            code.setLowerCase(true);
        }
        code.setType(codeTypeOf(value));
    } else if (name == "eeprom") {
        code.setMemory(CCodi::MemoryEeprom);
        code.setAddress(value);
    } else if (name == "ram") {
        code.setMemory(CCodi::MemoryRam);
        code.setAddress(value);
    } else if (name == "offset") {
        code.setOffset(stringToInt(value));
    } else if (name == "descr") {
        if (isEnglish(attributes)) {
            code.setDescr(value);
        }
    } else if (name == "bitdescr") {
        readBitDescr(value, attributes, &code, nullptr);
    } else if (name == "omplir") {
        applyFill(code, value);
    }
}

void CModel::readFlashGroupLeaf(std::string_view name, std::string_view value, std::string_view attributes)
{
    if (currentFlashGroup == nullptr) {
        return;
    }
    CFlashGrup& group = *currentFlashGroup;
    if (name == "descr") {
        if (isEnglish(attributes)) {
            group.setDescr(value);
        }
    } else if (name == "busdir") {
        group.setBusDir(value);
    } else if (name == "elements") {
        group.setElementCount(stringToInt(value));
    } else if (name == "bytes-element") {
        group.setBytesPerElement(stringToInt(value));
    } else if (name == "addrbase") {
        group.setAddrBase(value);
    }
}

void CModel::readColumnLeaf(std::string_view name, std::string_view value, std::string_view attributes)
{
    if (currentFlashGroup == nullptr) {
        return;
    }
    CFlashGrup& group = *currentFlashGroup;
    CCodi* column = group.getColumn(currentColumn);
    if (column == nullptr) {
        return;
    }
    if (name == "descr") {
        if (isEnglish(attributes)) {
            group.setColumnDescr(currentColumn, value);
        }
    } else if (name == "tipus") {
        // A flash-table cell has no output type.
        int32_t type = value == "sortida" ? 0 : codeTypeOf(value);
        if (value == "lstring") {
            column->setLowerCase(true);
        }
        group.setColumnType(currentColumn, type);
    } else if (name == "val") {
        group.setColumnValueAll(currentColumn, value);
        column->setDefaultValue(value);
    } else if (name == "omplir") {
        applyFill(*column, value);
    }
}

void CModel::readFileLeaf(std::string_view name, std::string_view value, std::string_view attributes)
{
    if (currentFile == nullptr) {
        return;
    }
    if (name == "index") {
        currentFile->setIndex(stringToInt(value));
    } else if (name == "long") {
        currentFile->setLong(stringToInt(value));
    } else if (name == "sector") {
        currentFile->setSector(stringToInt(value));
    } else if (name == "descr") {
        if (isEnglish(attributes)) {
            currentFile->setDescr(value);
        }
    }
}

void CModel::readStateLeaf(std::string_view name)
{
    // The leaf's presence is what counts: a self-closing element suffices.
    if (name == "nogeneral") {
        state.setGeneral(false);
    } else if (name == "nosortides") {
        state.setOutputs(false);
    } else if (name == "noanalogic") {
        state.setAnalog(false);
    } else if (name == "noviaradio") {
        state.setWireless(false);
    } else if (name == "notesttelefonic") {
        state.setPhoneTest(false);
    } else if (name == "noestatgrafic") {
        state.setGraphicState(false);
    }
}

void CModel::readMeasureLeaf(std::string_view name, std::string_view value, std::string_view attributes)
{
    if (currentMeasure == nullptr) {
        return;
    }
    int32_t number = 0;
    if (name == "offset") {
        if (readDecimal(value, number)) {
            currentMeasure->setIndex(number);
        }
    } else if (name == "unitats") {
        currentMeasure->setUnits(std::string(value));
    } else if (name == "descr") {
        if (isEnglish(attributes)) {
            currentMeasure->setDescr(std::string(value));
        }
    }
}

void CModel::readEventsLeaf(std::string_view name, std::string_view value)
{
    int32_t number = 0;
    if (name == "address") {
        events.setAddress(std::string(value));
    } else if (name == "flash") {
        events.setFlashAddress(std::string(value));
    } else if (name == "maxevents") {
        if (readDecimal(value, number)) {
            events.setCapacity(number);
        }
    } else if (name == "bytesevent") {
        if (readDecimal(value, number)) {
            events.setBytesPerEvent(number);
        }
    } else if (name == "tipus") {
        events.setFormat(eventFormatOf(value));
    }
}
