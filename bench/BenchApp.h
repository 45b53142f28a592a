#pragma once
// The toolkit as a benchmark that drives windows or pictures starts it: an
// application object that opens no window of its own.

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }

    // False, having said so, when the toolkit cannot start (no display).
    static bool start(int& argc, char** argv)
    {
        wxApp::SetInstance(new BenchApp);
        if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
            std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
            return false;
        }
        return true;
    }

    static void stop()
    {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
};
