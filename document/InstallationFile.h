#pragma once
// The installation file (*.qvi): the writer that lays an installation out as
// XML text, one element per line with tab indentation, and the reading and
// saving of a whole file. The reading of the elements themselves is
// CInstalacio's, as the receiver of the XML reader.

#include <string>

class CInstalacio;
class CModel;
class ILogSink;

class InstallationFile {
public:
    // The whole file: instalacio, dades and every component. Always true.
    static bool installationToXml(CInstalacio& installation, std::string& text);
    // One component element, from its start tag to its end tag. Always true.
    static bool componentToXml(CModel& component, std::string& text);

    // Writes the installation to its path without ever leaving a half-written
    // file; on success the modified flags are cleared. On failure error says
    // why and the installation, its flags and the old file stay as they were.
    static bool save(CInstalacio& installation, std::string& error);

    // Clears the installation and reads the file into it, tracing every
    // element into trace (may be null; lent for this read only). On failure error says why and the
    // installation is left cleared. The path and modified flags are the
    // caller's to set.
    static bool load(CInstalacio& installation, const std::string& path, ILogSink* trace, std::string& error);

private:
    static void appendComponent(CModel& component, std::string& text);
};
