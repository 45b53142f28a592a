// Loading a shared library from an explicit path and finding its exports.

#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

// Each test drives its own DynamicLibrary through open and symbol, with getLastError explaining
// failures; KESTRIN_KROBEL is the path of a library expected to export Compile.
TEST(DynamicLibrary, FindsAnExportOfTheLibraryAtAPath)
{
    DynamicLibrary library;
    ASSERT_TRUE(library.open(KESTRIN_KROBEL)) << library.getLastError();
    EXPECT_TRUE(library.isOpen());
    EXPECT_NE(library.symbol("Compile"), nullptr) << library.getLastError();

    EXPECT_EQ(library.symbol("NoSuchExport"), nullptr);
    EXPECT_NE(library.getLastError().find("NoSuchExport"), std::string::npos) << library.getLastError();

    library.close();
    EXPECT_FALSE(library.isOpen());
    // A lookup after close must give null rather than a stale address, and a second close must be
    // harmless.
    EXPECT_EQ(library.symbol("Compile"), nullptr);
    library.close();
}

TEST(DynamicLibrary, ABareNameIsTakenFromTheWorkingDirectoryOnly)
{
    // The working directory belongs to the whole process, so it is kept for restoring; the process
    // id keeps concurrent runs apart.
    const fs::path previous = fs::current_path();
    const fs::path folder = fs::temp_directory_path() / ("kestrin-dl-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);

    // A system library's bare name would be found on the search path; here
    // it must not be.
    DynamicLibrary library;
    EXPECT_FALSE(library.open("libc.so.6"));
    EXPECT_FALSE(library.isOpen());
    EXPECT_FALSE(library.getLastError().empty());

    // The same object is reused, so a failed open must not spoil the next.
    fs::copy_file(KESTRIN_KROBEL, folder / "libkrobel.so");
    EXPECT_TRUE(library.open("libkrobel.so")) << library.getLastError();
    EXPECT_NE(library.symbol("Compile"), nullptr);

    // Leave the folder before deleting it, or later tests would start in a removed directory.
    fs::current_path(previous);
    fs::remove_all(folder);
}

TEST(DynamicLibrary, RefusesAMissingFileAndAnEmptyPath)
{
    DynamicLibrary library;
    EXPECT_FALSE(library.open("/nonexistent/libkrobel.so"));
    EXPECT_FALSE(library.getLastError().empty());
    EXPECT_FALSE(library.open(""));
    EXPECT_FALSE(library.isOpen());
}
