#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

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
    // dlopen searches the system's library path for a bare name; a name of
    // the working directory has to say so.
    const std::string explicitPath = path.find('/') == std::string::npos ? "./" + path : path;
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
