#pragma once
// A shared library loaded at run time from an explicit path: open it, look an
// export up by name, close it. Nothing is searched for on the library path,
// so the program only ever loads the library of its own folder.

#include <string>

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    // Closes the library when it is still open.
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library at path (a name with no '/' is taken from the
    // working directory, never from the system's search path). A library
    // already open is closed first. False, with the system's text in
    // getLastError, when it cannot be loaded.
    bool open(const std::string& path);
    // The address of the export name, or null (the reason in getLastError)
    // when the library is not open or has no such export.
    void* symbol(const std::string& name);
    // Unloads the library; nothing happens when it is not open.
    void close();

    bool isOpen() const { return handle != nullptr; }
    const std::string& getLastError() const { return lastError; }

private:
    void* handle = nullptr;
    std::string lastError;
};
