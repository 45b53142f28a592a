#include "platform/DirectoryListing.h"

#include "platform/FileSystemName.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

bool matchesPattern(std::string_view name, std::string_view pattern)
{
    // Greedy match with one backtrack point: linear in practice and never
    // recursive, whatever the number of stars.
    size_t n = 0;
    size_t p = 0;
    size_t starPattern = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::vector<std::string> listDirectory(const std::string& folder, std::string_view pattern)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(fs::path(toFileSystemName(folder)), error);
    if (error) {
        return names;
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        std::error_code statError;
        if (!it->is_regular_file(statError)) {
            continue;
        }
        // A name the program could not hand back to the file system is
        // left out: nothing could open it.
        std::string name;
        if (fromFileSystemName(it->path().filename().string(), name) && matchesPattern(name, pattern)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}
