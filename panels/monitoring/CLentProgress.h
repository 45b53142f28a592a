#pragma once
// A progress dialog that a page opens for a series of controller calls and
// lends to the controller while they run: the controller's own steps and
// waits advance it and stop on its Cancel. While it is lent the controller
// is marked busy, so the periodic poll keeps off the link between the calls.
// On every way out the dialog is closed and the controller gets back the
// dialog, step count and busy state it had before (between operations: no
// dialog, 0 and not busy).

#include <memory>
#include <string>

class CGestor;
class IProgress;

class CLentProgress {
public:
    // Opens the dialog (title and message alike) through the controller's
    // dialog factory; without one the calls run with no dialog at all.
    CLentProgress(CGestor& gestor, const std::string& title, int maximum);
    ~CLentProgress();
    CLentProgress(const CLentProgress&) = delete;
    CLentProgress& operator=(const CLentProgress&) = delete;

    // One step of the page's own: the count goes up by one and the dialog
    // shows it; false when the user pressed Cancel.
    bool step();
    // Closes the dialog and takes it back from the controller; later calls
    // do nothing.
    void takeBack();

private:
    CGestor& gestor;
    bool savedBusy;
    IProgress* savedDialog;
    int savedCount;
    std::unique_ptr<IProgress> dialog;
    bool lent = false;
};
