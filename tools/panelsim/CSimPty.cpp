/*
 * Opens a pseudo-terminal pair and lets a background thread move bytes between its master end and
 * the endpoint. open() starts with close(), so a second call replaces the first device, and
 * close() raises the stop flag that ends run(). linkAs() uses the device name open() stored, so it
 * comes after a successful open().
 */
#include "tools/panelsim/CSimPty.h"

#include "tools/panelsim/SimPump.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int Slice = 5;

}  // namespace

CSimPty::~CSimPty()
{
    close();
}

bool CSimPty::open()
{
    close();
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        lastError_ = std::strerror(errno);
        return false;
    }
    // Raw both ways: panel frames hold every byte value.
    termios settings{};
    ::tcgetattr(slave_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave_, TCSANOW, &settings);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    path_ = name;
    stopping_ = false;
    thread_ = std::thread(&CSimPty::run, this);
    return true;
}

void CSimPty::close()
{
    stopping_ = true;
    // The thread is joined before the descriptors are closed, so run() never pumps a closed or
    // reused one.
    if (thread_.joinable())
        thread_.join();
    if (!link_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(link_, ignored);
        link_.clear();
    }
    if (master_ >= 0)
        ::close(master_);
    // The simulator keeps its own hold on the device so that the program may
    // close and reopen it without the line going down.
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
}

bool CSimPty::linkAs(const std::string& linkPath)
{
    std::error_code error;
    std::filesystem::path target(linkPath);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::remove(target, error);
    std::filesystem::create_symlink(path_, target, error);
    // create_symlink() sets error anew, so only its own outcome counts here, not that of the two
    // steps before.
    if (error) {
        lastError_ = error.message();
        return false;
    }
    link_ = linkPath;
    return true;
}

void CSimPty::run()
{
    while (!stopping_)
        SimPump::pumpOnce(master_, endpoint_, Slice);
}
