/*
 * Builds a web-server image in memory from a folder and puts it in place of an older one. compile
 * runs collect, which reads the folder's regular files into sorted entries, and then write, which
 * lays out header, table and contents and saves them through a partial file. Where the folder
 * takes no new file, write hands the finished image to rewrite. Failures go through fail, which
 * adds a line to the report and returns the code that the caller passes up.
 */
#include "tools/krobel/ImageCompiler.h"

#include "platform/FileSystemName.h"
#include "platform/RewriteInPlace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Stores the low 32 bits with the low byte first: 0x1234 becomes 34 12 00 00. The four bytes must
// already exist in image.
void putU32(std::string& image, size_t at, uint64_t value)
{
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Two decimal digits of a clock field.
void putTwoDigits(std::string& image, size_t at, int value)
{
    image[at] = static_cast<char>('0' + (value / 10) % 10);
    image[at + 1] = static_cast<char>('0' + value % 10);
}

// Gives "/a" for "/a/b", "/" for "/b" and "." for a bare name, so the result can be passed to
// access.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Making a file in a folder needs the right to write to it and to search it, hence both bits.
bool createsFiles(const std::string& folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool isWritableFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), W_OK) == 0;
}

bool readWhole(const fs::path& path, std::string& data)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is expected here; only bad tells of a read that broke off.
    return !in.bad();
}

} // namespace

// The report is emptied first, so it describes this run alone even when the object is used again.
int ImageCompiler::compile(const std::string& folder, const std::string& output, const std::tm& stamp)
{
    report.clear();
    report.push_back("folder " + folder);
    if (output.empty()) {
        return fail(BadArgument, "no image file named");
    }
    std::vector<Entry> entries;
    const int collected = collect(folder, output, entries);
    if (collected != Ok) {
        return collected;
    }
    return write(entries, output, stamp);
}

int ImageCompiler::collect(const std::string& folder, const std::string& output, std::vector<Entry>& entries)
{
    std::error_code error;
    const fs::path root(toFileSystemName(folder));
    if (folder.empty() || !fs::is_directory(root, error)) {
        return fail(NoFolder, "not a folder: " + folder);
    }
    const fs::path image(toFileSystemName(output));
    fs::recursive_directory_iterator it(root, error);
    if (error) {
        return fail(Unreadable, "cannot list " + folder + ": " + error.message());
    }
    // An increment that fails sets error and turns the iterator into the end iterator, so the loop
    // stops and the check below it reports the failure.
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Only regular files are packed: a pipe or a device would block the
        // read or never end.
        if (!it->is_regular_file(error)) {
            continue;
        }
        // An image saved into its own source folder is not packed into the
        // next one.
        if (fs::equivalent(it->path(), image, error)) {
            continue;
        }
        Entry entry;
        if (!fromFileSystemName(it->path().lexically_relative(root).generic_string(), entry.name)) {
            return fail(BadName, "name outside Windows-1252: " + entry.name);
        }
        // The name field has 56 bytes and a name may fill 55, so a zero byte ends it in the table.
        if (entry.name.size() >= EntryNameSize) {
            return fail(NameTooLong, "name too long: " + entry.name);
        }
        if (!readWhole(it->path(), entry.data)) {
            return fail(Unreadable, "cannot read " + entry.name);
        }
        entries.push_back(std::move(entry));
    }
    if (error) {
        return fail(Unreadable, "cannot list " + folder + ": " + error.message());
    }
    // The same folder always gives the same table, whatever order the file
    // system lists it in.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return Ok;
}

// Two files of 10 and 20 bytes give a table of 3 * 64 = 192 bytes, offsets 192 and 202, and an
// image of 48 + 192 + 30 = 270 bytes.
int ImageCompiler::write(const std::vector<Entry>& entries, const std::string& output, const std::tm& stamp)
{
    // The table ends with an all-zero entry: the panel's flash receives the
    // image without its header, so the table must tell its own end.
    const uint64_t tableSize = (static_cast<uint64_t>(entries.size()) + 1) * EntrySize;
    uint64_t dataSize = 0;
    for (const Entry& entry : entries) {
        dataSize += entry.data.size();
    }
    const uint64_t total = HeaderSize + tableSize + dataSize;
    // Sizes and offsets are stored in 32 bits; the sums are kept in 64, so an excess is seen here
    // before any field is cut.
    if (total > UINT32_MAX) {
        return fail(TooLarge, "image larger than 4 GB");
    }

    // The zero fill also supplies the closing entry, the ends of the names and the header bytes
    // not set below.
    std::string image(static_cast<size_t>(HeaderSize + tableSize), '\0');
    std::copy(std::begin(Id), std::end(Id), image.begin());
    image[4] = static_cast<char>(VersionMajor);
    image[5] = static_cast<char>(VersionMinor);
    putTwoDigits(image, 8, stamp.tm_mday);
    // tm_mon counts from 0, so January is written as 01.
    putTwoDigits(image, 10, stamp.tm_mon + 1);
    putTwoDigits(image, 12, stamp.tm_hour);
    putTwoDigits(image, 14, stamp.tm_min);
    putU32(image, 16, tableSize);
    putU32(image, 20, entries.size());
    putU32(image, 24, dataSize);
    // Rounds up to whole sectors: 4096 bytes are one sector, 4097 are two.
    putU32(image, 28, (total + SectorSize - 1) / SectorSize);

    // Offsets count from the first byte after the header, where the panel's
    // copy of the image begins.
    uint64_t offset = tableSize;
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = HeaderSize + i * EntrySize;
        putU32(image, at, offset);
        putU32(image, at + 4, entries[i].data.size());
        std::copy(entries[i].name.begin(), entries[i].name.end(), image.begin() + at + 8);
        offset += entries[i].data.size();
        report.push_back(entries[i].name + " " + std::to_string(entries[i].data.size()));
    }

    // The contents must follow in the order of the table, since the offsets were summed in that
    // order.
    for (const Entry& entry : entries) {
        image += entry.data;
    }
    const std::string target = toFileSystemName(output);
    // The partial file lies beside the target, so the rename stays within one file system.
    const std::string partial = target + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            // A folder that takes no new file can still hold an image that
            // may be written: it is rewritten where it stands, as the
            // program saves its installations there.
            if (!createsFiles(folderOf(target)) && isWritableFile(target)) {
                return rewrite(image, output);
            }
            return fail(Unwritable, "cannot write " + output + ".part");
        }
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        // Closing flushes the last bytes, so a full disk may show only now; the stream is checked
        // after it.
        out.close();
        if (!out) {
            std::remove(partial.c_str());
            return fail(Unwritable, "cannot write " + output + ".part");
        }
    }
    std::error_code error;
    fs::rename(partial, target, error);
    if (error) {
        std::remove(partial.c_str());
        return fail(Unwritable, "cannot write " + output + ": " + error.message());
    }
    report.push_back("image " + output + ": " + std::to_string(entries.size()) + " files, " +
                     std::to_string(total) + " bytes");
    return Ok;
}

// Used when no partial file can be made. The file is opened without truncation, so opening it does
// not destroy the older image.
int ImageCompiler::rewrite(const std::string& image, const std::string& output)
{
    report.push_back("the folder takes no new file: " + output + " rewritten where it stands");
    const int fd = ::open(toFileSystemName(output).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return fail(Unwritable, "cannot write " + output + ": " + std::strerror(errno));
    }
    bool ok = rewriteInPlace(fd, image);
    // close may change errno, so the value left by the rewrite is kept for the message.
    const int failure = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        return fail(Unwritable, "cannot write " + output + ": " + std::strerror(failure));
    }
    return Ok;
}

int ImageCompiler::fail(int result, const std::string& text)
{
    report.push_back("error " + std::to_string(result) + ": " + text);
    return result;
}
