// The library's one export, as the web-server row calls it.

#include "tools/krobel/ImageCompiler.h"

#include "platform/FileSystemName.h"

#include <ctime>
#include <exception>
#include <fstream>

// mode and options are reserved and must be 0; logLevel 0 writes no log,
// anything else writes what the compile did into logFile (replacing it).
// The three paths are Windows-1252 text, as the program keeps paths.
// Returns 0 when the image was written to output, else a negative
// ImageCompiler::Result.
extern "C" __attribute__((visibility("default"))) int Compile(int mode, int options, int logLevel,
                                                              const char* folder, const char* output,
                                                              const char* logFile)
{
    if (mode != 0 || options != 0 || folder == nullptr || output == nullptr) {
        return ImageCompiler::BadArgument;
    }
    int result = ImageCompiler::Failed;
    ImageCompiler compiler;
    try {
        const std::time_t now = std::time(nullptr);
        std::tm stamp{};
        localtime_r(&now, &stamp);
        result = compiler.compile(folder, output, stamp);
    } catch (const std::exception&) {
        // Nothing may cross into the caller, which is not C++ of ours.
        result = ImageCompiler::Failed;
    }
    if (logLevel != 0 && logFile != nullptr && *logFile != '\0') {
        try {
            std::ofstream log(toFileSystemName(logFile), std::ios::trunc);
            for (const std::string& line : compiler.getReport()) {
                log << line << '\n';
            }
            log << "result " << result << '\n';
        } catch (const std::exception&) {
            // The log is a courtesy; the image is what counts.
        }
    }
    return result;
}
