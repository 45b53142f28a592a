/*
 * Gives each test a folder of its own under the system's temporary directory, with helpers that
 * write and read files byte for byte, so that tests cannot disturb one another's files.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform/FileSizeLimit.h"

class TempDir {
public:
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and creates the
    // folder with access for its owner only.
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-doc-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::filesystem::remove_all(root, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return (root / name).string(); }

    // The entries of the folder, or of the folder named inside it.
    size_t entryCount(const std::string& folder = "") const
    {
        // Counts direct entries only, not those in subfolders; an empty name means the root
        // itself.
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(root / folder),
                                                 std::filesystem::directory_iterator()));
    }

    static void write(const std::string& file, const std::string& bytes)
    {
        // Binary mode keeps CR and LF as given; existing contents are replaced.
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    static std::string read(const std::string& file)
    {
        // A missing file reads as an empty string, just like an empty one.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path root;
};
