// A web-server image from folder to panel: the image compiler library packs
// a folder, the image becomes the ROM file of the web-server flash group, and
// sending the group leaves the panel's flash holding the image without its
// header, where the panel finds every file through the image's own table.

#include "tests/controller/LiveFixture.h"

#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "platform/DynamicLibrary.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using CompileFunction = int (*)(int, int, int, const char*, const char*, const char*);

constexpr int BlockBytes = 16;
constexpr int HeaderBytes = CFitxer::RomHeaderSize;
constexpr int EntryBytes = 64;

// The library as the build made it: beside the program, in the build's bin
// folder, which is the test programs' folder's neighbour.
std::string compilerPath()
{
#ifdef KESTRIN_KROBEL
    return KESTRIN_KROBEL;
#else
    return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "libkrobel.so").string();
#endif
}

uint32_t littleEndian32(const std::vector<unsigned char>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

class WebImage : public LiveFixture {
protected:
    CFlashGrup& webServer() { return *main().findFlashGroup("web"); }

    void writeSource(const std::string& name, const std::string& contents)
    {
        const fs::path file = fs::path(path("site")) / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }

    static std::vector<unsigned char> readAll(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(WebImage, CompiledImageReachesThePanelBehindItsHeaderWithItsFilesFindable)
{
    const std::string page = "<html><body>Alarm panel</body></html>";
    std::string logo = "GIF89a";
    for (int i = 0; i < 300; ++i)
        logo += static_cast<char>(i * 13 + 7);
    writeSource("index.htm", page);
    writeSource("img/logo.gif", logo);

    DynamicLibrary library;
    ASSERT_TRUE(library.open(compilerPath())) << library.getLastError();
    auto compile = reinterpret_cast<CompileFunction>(library.symbol("Compile"));
    ASSERT_NE(compile, nullptr) << library.getLastError();
    const std::string image = path("site.rom");
    ASSERT_EQ(compile(0, 0, 1, path("site").c_str(), image.c_str(), "log.txt"), 0);
    const std::vector<unsigned char> bytes = readAll(image);
    ASSERT_GT(bytes.size(), static_cast<size_t>(HeaderBytes));

    CFlashGrup& group = webServer();
    ASSERT_EQ(group.getKind(), CFlashGrup::KindFiles);
    CFitxer* rom = nullptr;
    for (int i = 0; i < group.getFileCount(); ++i) {
        CFitxer* file = group.getFile(i);
        if (file->isRom())
            rom = file;
        else
            file->setSelected(false);
    }
    ASSERT_NE(rom, nullptr);
    rom->setFileName(image);
    rom->setSelected(true);
    connectBy(ConnectionType::Local);
    ASSERT_TRUE(gestor->send(item({group.getDescr()}))) << gestor->getLastError();

    const int first = hexToInt(group.getAddrBase()) * BlockBytes + rom->getSector() * CFitxer::SectorSize;
    const int length = static_cast<int>(bytes.size()) - HeaderBytes;
    const std::vector<unsigned char> flash = panel.readFlash(first, length);
    EXPECT_EQ(flash, std::vector<unsigned char>(bytes.begin() + HeaderBytes, bytes.end()));

    // The panel reads the table from the flash alone: each entry's offset
    // counts from the table's start and leads to that file's bytes.
    struct Expected {
        const char* name;
        const std::string& contents;
    } files[] = {{"img/logo.gif", logo}, {"index.htm", page}};
    ASSERT_EQ(littleEndian32(bytes, 20), 2u) << "files in the header";
    for (size_t e = 0; e < std::size(files); ++e) {
        SCOPED_TRACE(files[e].name);
        const size_t entry = e * EntryBytes;
        const std::string name(reinterpret_cast<const char*>(&flash[entry + 8]));
        EXPECT_EQ(name, files[e].name);
        const uint32_t offset = littleEndian32(flash, entry);
        const uint32_t size = littleEndian32(flash, entry + 4);
        ASSERT_LE(offset + size, flash.size());
        EXPECT_EQ(std::string(flash.begin() + offset, flash.begin() + offset + size), files[e].contents);
    }
    EXPECT_EQ(littleEndian32(flash, 2 * EntryBytes + 4), 0u) << "an empty entry closes the table";
}

} // namespace
