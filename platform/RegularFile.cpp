#include "platform/RegularFile.h"

#include "platform/FileSystemName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool keepIfRegular(int fd)
{
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

std::FILE* openRegularFile(const std::string& path)
{
    const int fd = ::open(toFileSystemName(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !keepIfRegular(fd))
        return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

bool readRegularFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    std::FILE* file = openRegularFile(path);
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}
