// Installation files and config.xml with arbitrary contents: reading them
// must never crash, hang or leak, and whatever a file was read into must be
// written so that it reads back to the very same file.
//
// Seed it with fuzz/corpus/document: fuzz_document <corpus folder> fuzz/corpus/document

#include "document/CConfig.h"
#include "document/CInstalacio.h"
#include "document/InstallationFile.h"
#include "document/ProgrammingText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A program folder of our own: the sample models under models/, and the
// files each input is written to.
class Folder {
public:
    Folder()
    {
        root = std::filesystem::temp_directory_path() / ("kestrin-fuzz-document-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "models");
        for (const auto& entry : std::filesystem::directory_iterator(std::string(KESTRIN_DATA) + "/models"))
            std::filesystem::copy_file(entry.path(), root / "models" / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        std::filesystem::current_path(root);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::filesystem::path root;
};

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Whether a file read back must give back the very same file. Text codes
// end at a NUL byte when their panel bytes are turned back into text, so a
// value holding one cannot survive that conversion; no file of the program
// holds one.
bool mustRoundTrip(const uint8_t* data, size_t size)
{
    return std::memchr(data, 0, size) == nullptr;
}

void checkInstallation(const std::string& path, bool roundTrip)
{
    CInstalacio site;
    std::string error;
    if (!InstallationFile::load(site, path, nullptr, error)) {
        if (error.empty() || site.getComponentCount() != 0 || !site.getMainComponent().getModelId().empty())
            std::abort();
        return;
    }
    std::string text;
    ProgrammingText::installationToText(site, text);

    site.setPath("saved.qvi");
    if (!InstallationFile::save(site, error) || site.isModified())
        std::abort();
    std::string first;
    InstallationFile::installationToXml(site, first);

    CInstalacio again;
    if (!InstallationFile::load(again, "saved.qvi", nullptr, error))
        std::abort();
    std::string second;
    InstallationFile::installationToXml(again, second);
    if (roundTrip && first != second)
        std::abort();
}

void checkConfig(const std::string& path)
{
    CConfig config;
    if (!config.load(path))
        return;
    std::string first;
    config.toXml(first);
    if (!config.save("saved.xml"))
        std::abort();
    CConfig again;
    if (!again.load("saved.xml"))
        std::abort();
    std::string second;
    again.toXml(second);
    if (first != second)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    writeFile("input.xml", data, size);
    checkInstallation("input.xml", mustRoundTrip(data, size));
    checkConfig("input.xml");
    return 0;
}
