#pragma once
// The open installation: the client and connection data, the main panel
// (component "0") and the further bus components, the file path and the
// modified state. The controller holds one for the whole run and clears and
// refills it; it is also the receiver that reads an installation file.

#include "document/CDades.h"
#include "model/CModel.h"
#include "model/XmlNotify.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCodi;
class CEvent;
class CFitxer;
class CFlashGrup;
class CMapElement;
class ILogSink;

class CInstalacio : public XmlNotify {
public:
    // The main panel's id in the installation file; a further component's id
    // is its bus address.
    static constexpr const char* MainComponentId = "0";

    CInstalacio();
    ~CInstalacio();
    CInstalacio(const CInstalacio&) = delete;
    CInstalacio& operator=(const CInstalacio&) = delete;

    CDades& getDades() { return dades; }
    const CDades& getDades() const { return dades; }
    void setDades(const CDades& data);

    CModel& getMainComponent() { return mainComponent; }
    const CModel& getMainComponent() const { return mainComponent; }
    // Sets the main panel's identity and reads its model definition.
    bool setMainComponent(const std::string& id, const std::string& modelId, const std::string& version,
                          const std::string& busDir);

    int getComponentCount() const { return static_cast<int>(components.size()); }
    // Further component i; null outside 0 to count - 1.
    CModel* getComponent(int i) const;
    // Creates a further component from its model definition; its index, or -1
    // with nothing changed when the definition cannot be read.
    int addComponent(const std::string& id, const std::string& modelId, const std::string& version);
    // Bus address of the first further component with this id.
    bool setComponentBusDir(const std::string& id, const std::string& busDir);
    bool removeComponent(int i);

    void clear();

    const std::string& getPath() const { return path; }
    bool setPath(const std::string& filePath);

    // Also true when any code of any component changed since the last save.
    bool isModified();
    void clearModified();

    const std::string& getError() const { return error; }
    // The reader's verdict on the last file read.
    bool isOk() const { return ok; }

    // Access codes of the main panel for the login and the CRA LINK login;
    // the panel's factory codes when the model has no such code.
    const std::string& getInstallerCode();
    const std::string& getCraLinkCode();

    bool getCallback() const { return dades.getCallback(); }
    int getTipusConexio() const { return dades.getTipusConexio(); }
    std::string getTelfConexio() const { return dades.getTelfConexio(); }
    std::string getTelfConexioCSD() const { return dades.getTelfConexioCSD(); }

    // Where the reader traces every element it meets; lent for one read,
    // never owned. Null traces nothing.
    void setTraceSink(ILogSink* sink) { trace = sink; }
    ILogSink* getTraceSink() const { return trace; }

    void foundNode(std::string_view name, std::string_view attributes) override;
    void foundElement(std::string_view name, std::string_view value, std::string_view attributes) override;
    void endNode(std::string_view name, std::string_view attributes) override;

private:
    const std::string& accessCode(const char* codeId, const char* factoryCode);
    void resetCursors();
    void resetReading();
    void openComponent(std::string_view attributes);
    void discardCurrentComponent();
    void readDadesLeaf(std::string_view name, const std::string& value);
    void readStateLeaf(std::string_view name, const std::string& value);
    void readMapElementLeaf(std::string_view name, const std::string& value);
    void readEventLeaf(std::string_view name, const std::string& value);

    CDades dades;
    CModel mainComponent;
    std::vector<std::unique_ptr<CModel>> components;
    std::string path;
    std::string accessCodeFallback;
    bool modified = false;
    std::string error;

    // Reading state of one file; the records belong to their components.
    CModel* currentComponent = nullptr;
    CCodi* currentCode = nullptr;
    CEvent* currentEvent = nullptr;
    CFlashGrup* currentFlashGroup = nullptr;
    CFitxer* currentFile = nullptr;
    int elementIndex = -1;
    int columnIndex = 0;
    std::string context;
    bool ok = true;
    CMapElement* currentMapElement = nullptr;
    // The main panel's block was read once already in this file.
    bool mainComponentRead = false;

    ILogSink* trace = nullptr;
};
