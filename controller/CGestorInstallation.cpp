// New, close, add and remove component, reset values, and the installation
// files: save, save as, open and the programming text export.

#include "controller/CGestor.h"

#include "controller/ControllerTexts.h"
#include "document/InstallationFile.h"
#include "document/ProgrammingText.h"
#include "link/LogTail.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CModel.h"
#include "model/Helpers.h"

namespace {

// Bus addresses compare as numbers: "0C" and "c" name the same station.
bool sameBusAddress(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() && hexToInt(a) == hexToInt(b);
}

} // namespace

bool CGestor::newInstallation(const std::string& model, const std::string& version)
{
    if (refuseWhileBusy())
        return false;
    currentComponent = nullptr;
    currentGroup = nullptr;
    clearTreeAndPage();
    installation.clear();
    if (!model.empty()) {
        if (!installation.setMainComponent(CInstalacio::MainComponentId, model, version, "0")) {
            // The installation words it, with the model's own reason.
            lastError = installation.getError();
            // A model that loaded half-way must not stay behind.
            installation.clear();
            return false;
        }
    }
    CDades dades = installation.getDades();
    dades.setNomInstal("New Installation");
    installationName = "New Installation";
    installation.setDades(dades);
    rebuildTree();
    return true;
}

void CGestor::closeInstallation()
{
    // The records are in use by the operation waiting further down the stack.
    if (refuseWhileBusy())
        return;
    currentComponent = nullptr;
    currentGroup = nullptr;
    clearTreeAndPage();
    installation.clear();
}

bool CGestor::addComponent(const std::string& model, const std::string& version, const std::string& busDir)
{
    if (refuseWhileBusy())
        return false;
    // The new tree drops the page: what it shows is committed first, as a
    // save does.
    if (panelEdit)
        panelEdit->readAll();
    if (model.empty()) {
        lastError = "No model given";
        return false;
    }
    // The address is the component's id and the destination of its frames:
    // it must be usable before anything changes.
    if (!isBusAddress(busDir)) {
        lastError = "Not valid bus address: " + busDir;
        return false;
    }
    // The address becomes the component's id in the file, where the main
    // panel's id would make the new component replace it on the next open.
    if (busDir == CInstalacio::MainComponentId) {
        lastError = "Not valid bus address: " + busDir + " is the main panel's id in the installation file";
        return false;
    }
    bool used = sameBusAddress(busDir, installation.getMainComponent().getBusDir());
    for (int i = 0; i < installation.getComponentCount() && !used; ++i) {
        const CModel* other = installation.getComponent(i);
        used = other && (sameBusAddress(busDir, other->getBusDir()) || other->getComponentId() == busDir);
    }
    if (used) {
        lastError = "Bus address already in use: " + busDir;
        return false;
    }
    const int index = installation.addComponent(busDir, model, version);
    if (index < 0) {
        lastError = installation.getError();
        return false;
    }
    CModel* added = installation.getComponent(index);
    if (added)
        added->setBusDir(busDir);
    rebuildTree();
    return true;
}

bool CGestor::removeComponent(int index)
{
    if (refuseWhileBusy())
        return false;
    // The page may show records of the component about to go; what it shows
    // of another one is committed first, as a save does.
    if (panelEdit)
        panelEdit->readAll();
    if (index >= 0 && index < installation.getComponentCount()) {
        currentComponent = nullptr;
        currentGroup = nullptr;
        clearTreeAndPage();
    }
    if (!installation.removeComponent(index)) {
        lastError = installation.getError();
        return false;
    }
    rebuildTree();
    return true;
}

bool CGestor::resetValues(TreeItemId item)
{
    if (panelEdit)
        panelEdit->readAll();
    bool result;
    switch (treeIndex.getKind(item)) {
    case ItemGroup: {
        CGrup* group = treeIndex.getGroup(item);
        result = group && group->resetToDefaults();
        break;
    }
    case ItemFlashGroup: {
        CFlashGrup* flash = treeIndex.getFlashGroup(item);
        result = flash && flash->revertValues();
        break;
    }
    default:
        lastError = ControllerText::NoValidOption;
        return false;
    }
    if (panelEdit)
        panelEdit->showAll();
    return result;
}

bool CGestor::saveInstallation()
{
    if (panelEdit)
        panelEdit->readAll();
    std::string error;
    if (!InstallationFile::save(installation, error)) {
        lastError = error;
        return false;
    }
    return true;
}

bool CGestor::saveInstallationAs(const std::string& path)
{
    // The installation belongs to the new file only once the file holds it:
    // after a failed write the next Save goes where the last one went.
    const std::string previous = installation.getPath();
    installation.setPath(path);
    if (!saveInstallation()) {
        installation.setPath(previous);
        return false;
    }
    return true;
}

bool CGestor::loadInstallation(const std::string& path)
{
    // The reader traces every element it meets. A large file's trace, line
    // by line into the pane, would cost the open far more than the reading
    // (and the pane keeps only its end): the trace is gathered and the pane
    // gets, in one write, what it can keep.
    LogTail trace(CLog::MaxLength);
    std::string error;
    const bool loaded = InstallationFile::load(installation, path, &trace, error);
    log.writeText(trace.text());
    if (!loaded) {
        lastError = error;
        return false;
    }
    return true;
}

bool CGestor::openInstallation(const std::string& path)
{
    if (refuseWhileBusy())
        return false;
    currentComponent = nullptr;
    currentGroup = nullptr;
    clearTreeAndPage();
    installation.clear();
    if (!loadInstallation(path)) {
        clearTreeAndPage();
        installation.clear();
        return false;
    }
    if (panelEdit)
        panelEdit->clear();
    installation.setPath(path);
    installationName = installation.getDades().getNomInstal();
    installation.clearModified();
    // Such a component stays as the file holds it, so that the file can
    // still be opened, saved and mended; it is marked, and refused later.
    logUnaddressable(&installation.getMainComponent());
    for (int i = 0; i < installation.getComponentCount(); ++i)
        logUnaddressable(installation.getComponent(i));
    rebuildTree();
    return true;
}

void CGestor::logUnaddressable(const CModel* component)
{
    if (component && !isAddressable(component))
        log.writeLine(noStationText("Component " + componentName(*component), component->getBusDir()));
}

bool CGestor::exportText(const std::string& path)
{
    if (panelEdit)
        panelEdit->readAll();
    std::string error;
    if (!ProgrammingText::exportText(installation, path, error)) {
        lastError = error;
        return false;
    }
    return true;
}

bool CGestor::installationToXml(std::string& text)
{
    return InstallationFile::installationToXml(installation, text);
}

bool CGestor::componentToXml(CModel* component, std::string& text)
{
    if (!component) {
        text.clear();
        return true;
    }
    return InstallationFile::componentToXml(*component, text);
}

bool CGestor::installationToText(std::string& text)
{
    return ProgrammingText::installationToText(installation, text);
}

bool CGestor::componentToText(CModel* component, std::string& text)
{
    if (!component) {
        text.clear();
        return true;
    }
    return ProgrammingText::componentToText(*component, text);
}
