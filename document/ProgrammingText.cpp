/*
 * Builds the export in one string held in memory and touches the disk only when that string is
 * complete. The two public text builders empty the caller's string first, while appendComponent
 * only adds to its end, so the blocks of several components can follow one another. Values are
 * copied in as the getters give them, with no escaping.
 */
#include "document/ProgrammingText.h"

#include "document/CInstalacio.h"
#include "document/TextFile.h"
#include "model/CCodi.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CModel.h"

namespace {

constexpr int TableKind = 1;
// Values line up in columns of tabs (8 characters) after descriptions of up
// to six tab stops.
constexpr int ValueColumnTabs = 6;
constexpr int TabWidth = 8;
// "versión" in the single-byte text of the export.
constexpr const char* VersionLabel = " versi\xf3n ";

void appendLine(std::string& text, const char* label, const std::string& value)
{
    text += label;
    text += ": ";
    text += value;
    text += '\n';
}

} // namespace

// Leaves what text already holds in place; clearing it is up to the caller. The version label is
// written only when there is a version, so a component without one has just its model id on the
// first line.
void ProgrammingText::appendComponent(CModel& component, std::string& text)
{
    text += component.getModelId();
    if (!component.getVersion().empty()) {
        text += VersionLabel;
        text += component.getVersion();
    }
    text += '\n';
    text += "Bus Address: ";
    text += component.getBusDir();
    text += '\n';

    for (int i = 0; i < component.getCodeCount(); ++i) {
        const CCodi* code = component.getCode(i);
        text += code->getKpAddress();
        text += " - ";
        text += code->getDescr();
        text += ": ";
        // Whole tab stops filled by the description are taken off the six: 20 characters fill 2,
        // leaving 4 tabs. From 48 characters on none are left and the value follows the colon and
        // space directly. At 56 the result is -1, which the check below must stop, as the cast to
        // size_t would turn it into a huge count.
        const int tabs = ValueColumnTabs - static_cast<int>(code->getDescr().size() / TabWidth);
        if (tabs > 0)
            text.append(static_cast<size_t>(tabs), '\t');
        text += code->getValue();
        text += '\n';
    }

    for (int g = 0; g < component.getFlashGroupCount(); ++g) {
        CFlashGrup& group = *component.getFlashGroup(g);
        text += "\nFlash: ";
        text += group.getDescr();
        text += '\n';
        // A table gives one line per element, with a tab before each cell; a group of another kind
        // lists its file names instead.
        if (group.getKind() == TableKind) {
            for (int e = 0; e < group.getElementCount(); ++e) {
                for (int c = 0; c < group.getColumnCount(); ++c) {
                    text += '\t';
                    text += group.getColumnText(e, c);
                }
                text += '\n';
            }
        } else {
            for (int f = 0; f < group.getFileCount(); ++f)
                appendLine(text, "File", group.getFile(f)->getFileName());
        }
        text += '\n';
    }
    text += '\n';
}

bool ProgrammingText::componentToText(CModel& component, std::string& text)
{
    text.clear();
    appendComponent(component, text);
    return true;
}

bool ProgrammingText::installationToText(CInstalacio& installation, std::string& text)
{
    const CDades& dades = installation.getDades();
    text.clear();
    appendLine(text, "Installation name", dades.getNomInstal());
    appendLine(text, "Client name", dades.getNomClient());
    appendLine(text, "Client address", dades.getDireccio());
    appendLine(text, "Client phone number", dades.getTelefon());
    appendLine(text, "Client e-mail", dades.getEmail());
    text += '\n';
    appendComponent(installation.getMainComponent(), text);
    for (int i = 0; i < installation.getComponentCount(); ++i)
        appendComponent(*installation.getComponent(i), text);
    text += '\n';
    return true;
}

bool ProgrammingText::exportText(CInstalacio& installation, const std::string& path, std::string& error)
{
    std::string text;
    // The result needs no check, as building the text always returns true; only the write below
    // can fail, and it fills in error.
    installationToText(installation, text);
    return TextFile::writeAtomic(path, text, error);
}
