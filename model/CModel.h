#pragma once
// One bus component of an installation as its model-definition file
// describes it: identity on the bus, the code tree and the state code tree,
// every code and group, the flash groups, the event memory layout and the
// live-state record with its measures and capability flags.
//
// The component reads its own model file: it is the XML reader's receiver.
// A leaf is read by the context, the tag of the last element that had
// children, not by the element that encloses it; the current group is the
// group created last. Model files are written with that in mind (an
// element's leaves before its first child element).

#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CGrup.h"
#include "model/XmlNotify.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CCodi;
class CFitxer;
class CFlashGrup;
class CMesura;

class CModel final : public XmlNotify {
public:
    // The live-state record of a component is built for this many zones.
    static constexpr int32_t DefaultZoneCount = 16;
    // Folder of the model files, relative to the program's folder.
    static const char* const ModelFolder;

    CModel();
    ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    // Reads models/<model id>-<version>.xml into the component. False for an
    // empty model id or version, a file that does not open (nothing changes)
    // and malformed text (what was read before the fault stays).
    bool load();
    // The same for a model file named by its path (the panel simulator and
    // tests). Model id and version are taken from the file's name first, so
    // a file whose model element does not give them still loads as its name.
    bool loadFile(const std::string& path);
    // Why the last load refused the model file after reading it: a code
    // that lies where the panel's frames cannot reach, named. Empty after a
    // load that succeeded or failed for another reason.
    const std::string& getLoadError() const { return loadError; }
    // Where the code lies, at that address text, when its frames cannot
    // carry it ("RAM 2000", "EEPROM 1FFF + offset 3", "offset 256"); empty
    // when they can. An empty address is the panel's to give: only the
    // code's offset is checked then.
    static std::string placeBeyondFrames(CCodi& code, const std::string& address);
    // What follows such a place in every text that names one.
    static const char* const BeyondFramesText;
    // The first code of a block group past its first whose place (one stride
    // after the code before it) the frames cannot carry, with that place;
    // -1 when there is none, or when the first code has no address yet.
    static int blockCodeBeyondFrames(const CGrup& group, std::string& place);
    // How a text begins that says why a block group has no place to be read
    // from or written to.
    static std::string blockWithoutPlaceText(const CGrup& group);

    // Empties the component; only the bus addresses stay.
    void clear();

    // First code (flash group) whose id equals the text byte for byte; null
    // when none.
    CCodi* findCode(const std::string& id) const;
    CFlashGrup* findFlashGroup(std::string_view id) const;

    int getCodeCount() const { return static_cast<int>(codes.size()); }
    // Null for an index out of range.
    CCodi* getCode(int index) const;
    int getFlashGroupCount() const { return static_cast<int>(flashGroups.size()); }
    CFlashGrup* getFlashGroup(int index) const;
    int getGroupCount() const { return static_cast<int>(groups.size()); }
    CGrup* getGroup(int index) const;

    CGrup& getRootGroup() { return rootGroup; }
    const CGrup& getRootGroup() const { return rootGroup; }
    CGrup& getStateRootGroup() { return stateRootGroup; }
    const CGrup& getStateRootGroup() const { return stateRootGroup; }
    CEstat& getState() { return state; }
    const CEstat& getState() const { return state; }
    CEvents& getEvents() { return events; }
    const CEvents& getEvents() const { return events; }

    const std::string& getBusDir() const { return busDir; }
    // Hexadecimal text only (the empty text passes); otherwise false and the
    // old address stays.
    bool setBusDir(std::string_view text);
    const std::string& getBusLocal() const { return busLocal; }
    const std::string& getBusRemote() const { return busRemote; }
    const std::string& getBusDigital() const { return busDigital; }

    const std::string& getComponentId() const { return componentId; }
    bool setComponentId(std::string_view text);
    const std::string& getModelId() const { return modelId; }
    bool setModelId(std::string_view text);
    const std::string& getVersion() const { return version; }
    bool setVersion(std::string_view text);

    // The model's description: the root group's.
    const std::string& getDescr() const { return rootGroup.getDescr(); }
    bool setDescr(std::string_view text);

    int32_t getZoneCount() const { return zoneCount; }
    int32_t getWirelessPerZone() const { return wirelessPerZone; }

    // Whether anything the installation file saves for the component changed:
    // its name, codes of the code and state trees, flash-table cells and flash
    // file paths. The coverage code is not saved and does not count.
    bool isModified() const;
    void clearModified();

    // Hands the panel's status block to the live-state record; false for a
    // block shorter than the record needs.
    bool setStatusBytes(const uint8_t* bytes, size_t length);

    // The reading of the model file; only the XML reader calls them.
    void foundNode(std::string_view name, std::string_view attributes) override;
    void foundElement(std::string_view name, std::string_view value, std::string_view attributes) override;
    void endNode(std::string_view name, std::string_view attributes) override;

private:
    // How leaves are read: the element that last had children.
    enum class Context {
        None,
        Model,
        Grup,
        Subgrup,
        Intgrup,
        Codi,
        GrupFlash,
        Columna,
        Fitxer,
        Estat,
        Analogic,
        Mesura,
        Events,
        Other,
    };

    // Reads the file at path; model id and version start as its name gives
    // them, until the model element says otherwise.
    bool readFile(const std::string& path, std::string nameId, std::string nameVersion);
    void resetReading();
    // Every code in panel memory the frames can carry; false, with the load
    // error naming the first that lies beyond, otherwise.
    bool checkCodePlaces();
    // The code at that address text (empty: placed by the panel).
    bool checkCodePlace(CCodi& code, const std::string& address);
    void resetStateAndEvents();
    CGrup& treeRoot() { return stateMode ? stateRootGroup : rootGroup; }

    void openGroup(std::string_view name, std::string_view attributes);
    void openCode(std::string_view attributes);
    void openFlashGroup(std::string_view attributes);
    void openColumn();
    void openFile(std::string_view attributes);
    void openMeasure(std::string_view attributes);
    void openSupplyMeasure();

    void readModelLeaf(std::string_view name, std::string_view value, std::string_view attributes);
    void readGroupLeaf(std::string_view name, std::string_view value, std::string_view attributes);
    void readCodeLeaf(std::string_view name, std::string_view value, std::string_view attributes);
    void readFlashGroupLeaf(std::string_view name, std::string_view value, std::string_view attributes);
    void readColumnLeaf(std::string_view name, std::string_view value, std::string_view attributes);
    void readFileLeaf(std::string_view name, std::string_view value, std::string_view attributes);
    void readStateLeaf(std::string_view name);
    void readMeasureLeaf(std::string_view name, std::string_view value, std::string_view attributes);
    void readEventsLeaf(std::string_view name, std::string_view value);
    void rebuildWirelessTable(int64_t devices);

    std::string componentId;
    std::string modelId;
    std::string version;
    // A name given by setDescr since the flags were last cleared.
    bool renamed = false;
    std::string busDir;
    std::string busLocal;
    std::string busRemote;
    std::string busDigital;
    std::string loadError;
    int32_t zoneCount = 0;
    int32_t wirelessPerZone = 0;
    CGrup rootGroup;
    CGrup stateRootGroup;
    CEvents events;
    std::vector<std::unique_ptr<CCodi>> codes;
    // Lookup of codes by id beside the ordered list; ids are unique in the
    // list, so it gives the same code as a walk from the start.
    std::unordered_map<std::string, CCodi*> codeIndex;
    std::vector<std::unique_ptr<CGrup>> groups;
    std::vector<std::unique_ptr<CFlashGrup>> flashGroups;

    // Reading cursors.
    CGrup* currentGroup = nullptr;
    CCodi* currentCode = nullptr;
    CFlashGrup* currentFlashGroup = nullptr;
    bool stateMode = false;
    int currentColumn = -1;
    CMesura* currentMeasure = nullptr;
    Context context = Context::None;
    int32_t currentMeasureType = -1;
    CFitxer* currentFile = nullptr;

    CEstat state;
};
