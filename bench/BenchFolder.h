#pragma once
// A program folder of its own for one benchmark: the sample models as
// models/, an empty ports/ for the pseudo-terminal's COM link, and the
// working directory moved into it until the folder goes.

#include <filesystem>
#include <string>
#include <unistd.h>

class BenchFolder {
public:
    BenchFolder()
    {
        namespace fs = std::filesystem;
        previous_ = fs::current_path();
        char pattern[] = "/tmp/kestrin-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        fs::create_directory_symlink(fs::path(KESTRIN_DATA) / "models", fs::path(folder_) / "models");
        fs::create_directory(fs::path(folder_) / "ports");
        fs::current_path(folder_);
    }
    ~BenchFolder()
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

private:
    std::filesystem::path previous_;
    std::string folder_;
};
