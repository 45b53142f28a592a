#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

DynamicLibrary::~DynamicLibrary()
{
    close();
}

bool DynamicLibrary::open(const std::string& path)
{
    close();
    lastError.clear();
    if (path.empty()) {
        lastError = "No library path";
        return false;
    }
    // dlopen searches the system's library path for a bare name, and knows
    // a loaded library by the name it was opened with: the working
    // directory's library is named by its full path.
    std::error_code error;
    std::string explicitPath = path;
    if (path.find('/') == std::string::npos) {
        explicitPath = (std::filesystem::current_path(error) / path).string();
        if (error) {
            lastError = error.message();
            return false;
        }
    }
    handle = dlopen(explicitPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        lastError = reason != nullptr ? reason : "Cannot load " + explicitPath;
        return false;
    }
    return true;
}

void* DynamicLibrary::symbol(const std::string& name)
{
    lastError.clear();
    if (handle == nullptr) {
        lastError = "Library not loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle, name.c_str());
    if (address == nullptr) {
        const char* reason = dlerror();
        lastError = reason != nullptr ? reason : "No export " + name;
    }
    return address;
}

void DynamicLibrary::close()
{
    if (handle != nullptr) {
        dlclose(handle);
        handle = nullptr;
    }
}
