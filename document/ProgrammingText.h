#pragma once
// The programming of an installation as a printable text: the client lines,
// then per component its model, bus address, one line per code and the
// contents of its flash groups. One-way: nothing reads it back.

#include <string>

class CInstalacio;
class CModel;

class ProgrammingText {
public:
    // The whole export. Always true.
    static bool installationToText(CInstalacio& installation, std::string& text);
    // Replaces text with the block of one component. Always true.
    static bool componentToText(CModel& component, std::string& text);
    // Writes the export to path, replacing the file only once the whole text
    // is written; false with error set otherwise.
    static bool exportText(CInstalacio& installation, const std::string& path, std::string& error);

private:
    static void appendComponent(CModel& component, std::string& text);
};
