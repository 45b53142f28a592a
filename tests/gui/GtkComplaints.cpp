/*
 * Points the standard error descriptor at a temporary file from construction to destruction, and
 * picks the warning and critical lines out of what gathers there. The destructor restores the
 * descriptor and then prints the whole text, unfiltered.
 */
#include "tests/gui/GtkComplaints.h"

#include <sstream>
#include <unistd.h>

namespace {

constexpr int ErrorStream = 2;

} // namespace

GtkComplaints::GtkComplaints()
{
    std::fflush(stderr);
    file_ = std::tmpfile();
    console_ = dup(ErrorStream);
    // If either the file or the saved descriptor is missing, standard error stays where it was.
    if (file_ != nullptr && console_ >= 0) {
        dup2(fileno(file_), ErrorStream);
    }
}

GtkComplaints::~GtkComplaints()
{
    const std::string text = printed();
    if (console_ >= 0) {
        dup2(console_, ErrorStream);
        close(console_);
    }
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    std::fputs(text.c_str(), stderr);
}

std::string GtkComplaints::printed() const
{
    std::fflush(stderr);
    std::string text;
    if (file_ == nullptr) {
        return text;
    }
    char buffer[4096];
    off_t at = 0;
    // pread leaves alone the file offset that standard error shares, so later output still lands
    // at the end. 5000 bytes arrive as 4096, then 904, then 0 ends the loop.
    for (ssize_t got = 0; (got = pread(fileno(file_), buffer, sizeof buffer, at)) > 0; at += got) {
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

std::vector<std::string> GtkComplaints::messages() const
{
    // GLib's lines read "(program:pid): Domain-LEVEL **: time: message".
    std::vector<std::string> found;
    std::istringstream lines(printed());
    for (std::string line; std::getline(lines, line);) {
        // The settings store's complaint that no session bus runs beside the
        // test server says nothing of the windows.
        const bool complaint =
            line.find("-CRITICAL **") != std::string::npos || line.find("-WARNING **") != std::string::npos;
        if (complaint && line.find("dconf-") == std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}
