#pragma once
// The file rights of the installer's own account for the calling thread, in
// a test run as root (the CI container), where root reads any file whatever
// its permissions. The program under test runs in the test's own process
// (the window tests drive the toolkit's loop there): only the thread's
// file-system user changes, and the folder given is opened to that account
// meanwhile. Without root's rights, or with no folder given, nothing changes.

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class InstallersRights {
public:
    explicit InstallersRights(const std::string& folder) : folder(folder)
    {
        struct stat st;
        if (folder.empty() || ::geteuid() != 0 || ::stat(folder.c_str(), &st) != 0)
            return;
        mode = st.st_mode & 07777;
        ::chmod(folder.c_str(), 0777);
        constexpr uid_t Nobody = 65534;
        ::setfsuid(Nobody);
        active = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == Nobody;
        if (!active)
            ::chmod(folder.c_str(), mode);
    }
    ~InstallersRights()
    {
        if (!active)
            return;
        ::setfsuid(0);
        ::chmod(folder.c_str(), mode);
    }
    InstallersRights(const InstallersRights&) = delete;
    InstallersRights& operator=(const InstallersRights&) = delete;

private:
    std::string folder;
    mode_t mode = 0;
    bool active = false;
};
