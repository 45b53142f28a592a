// Panel-wide commands (apply, the factory commands) and the questions the
// main window asks about the installation and the settings.

#include "controller/CGestor.h"

#include "controller/COperationFrame.h"
#include "controller/ControllerTexts.h"
#include "link/ProtocolCodes.h"
#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CModel.h"

namespace {

// Commands to the panel go through the same stages: the checks come first, then a COperationFrame
// is held while the protocol builds a message and sends it. A failed build or send copies the
// protocol's error into lastError and returns false. The questions build no message and answer
// from the configuration or from a component's model and state.
const char* const ProgramVersion = "1.06";

} // namespace

// An item that belongs to no component applies to the main panel.
bool CGestor::apply(TreeItemId item)
{
    if (!requireConnection())
        return false;
    if (refuseWhileBusy())
        return false;
    CModel* target = treeIndex.getComponent(item);
    if (!target)
        target = &installation.getMainComponent();
    if (!mayAddress(target))
        return false;
    COperationFrame frame(*this);
    frame.openDialog("Applying...", "Applying...", 2);
    if (!protocol.buildApply(target->getBusDir(), false)) {
        lastError = protocol.getLastError();
        return false;
    }
    // The dialog counts two steps, one for the built message and one for the sent one. Stopping
    // here returns before anything is sent.
    if (!stepProgress(1, std::string()))
        return false;
    if (!protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    return stepProgress(1, std::string());
}

// True means the send succeeded; no waitReply follows, so a later answer from the panel is not
// examined.
bool CGestor::sendFactoryControl(unsigned char controlCode)
{
    if (!addressedComponent())
        return false;
    if (refuseWhileBusy())
        return false;
    COperationFrame frame(*this);
    // The || skips the send when the build fails, so lastError holds the error of the stage that
    // failed.
    if (!protocol.buildControl(targetComponent()->getBusDir(), controlCode, false) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    return true;
}

bool CGestor::deepFactoryReset()
{
    return sendFactoryControl(ControlCode::DeepFactoryReset);
}

bool CGestor::flashToEeprom()
{
    return sendFactoryControl(ControlCode::RecoverFactoryDefaults);
}

bool CGestor::eepromToFlash()
{
    return sendFactoryControl(ControlCode::StoreFactoryDefaults);
}

void CGestor::getAboutText(std::string& text)
{
    // One key at a time: a key the section lacks is added in this order.
    text = config.getOem("nom-programa");
    text += std::string(" version: ") + ProgramVersion + "\n";
    text += "\n";
    text += config.getOem("about");
    text += "\n\n";
    text += config.getOem("empresa");
    text += "\n";
    text += config.getOem("direccio");
    text += "\nPhone: ";
    text += config.getOem("telefon");
    text += "\nemail: ";
    text += config.getOem("email");
    text += "\nWebsite: ";
    text += config.getOem("website");
}

bool CGestor::saveConfig()
{
    if (!config.save()) {
        lastError = config.getError();
        return false;
    }
    return true;
}

// With no current component, the main panel's group count decides.
bool CGestor::hasFlashGroups()
{
    const CModel* component = currentComponent ? currentComponent : &installation.getMainComponent();
    return component->getFlashGroupCount() > 0;
}

bool CGestor::hasCoverage()
{
    return targetComponent()->getState().hasCoverage();
}

int CGestor::getCoverageLevel()
{
    return targetComponent()->getState().getReportedCoverageLevel();
}
