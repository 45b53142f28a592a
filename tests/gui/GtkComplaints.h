#pragma once
// What GTK and GLib print as warnings and criticals while one object lives:
// a widget given less room than it needs, or a negative size, is reported
// there and nowhere else. GTK logs through GLib's structured log, whose one
// writer per process the toolkit may already hold, so the messages are
// taken where that writer puts them: the standard error stream, which is
// sent to a file meanwhile and copied back to the console at the end.

#include <cstdio>
#include <string>
#include <vector>

class GtkComplaints {
public:
    GtkComplaints();
    ~GtkComplaints();
    GtkComplaints(const GtkComplaints&) = delete;
    GtkComplaints& operator=(const GtkComplaints&) = delete;

    // Each warning or critical line printed so far, in order.
    std::vector<std::string> messages() const;

private:
    std::string printed() const;

    std::FILE* file_ = nullptr;
    int console_ = -1;
};
