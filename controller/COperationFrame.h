#pragma once
// The frame of one controller operation, held on the stack for the whole
// run: it raises the busy flag, may postpone the keep-alive and open the
// progress dialog, and on every way out (success, failure, Cancel, early
// return) closes the dialog, takes it back from the protocol and the link and
// puts busy and the step count back as they were before the operation.

#include <memory>
#include <string>

class CGestor;
class IProgress;

class COperationFrame {
public:
    explicit COperationFrame(CGestor& gestor);
    ~COperationFrame();
    COperationFrame(const COperationFrame&) = delete;
    COperationFrame& operator=(const COperationFrame&) = delete;

    // Restarts the slow timer's period, so the next keep-alive falls due a
    // full period after the operation began.
    void postponePoll();
    // Opens the operation's dialog (replacing one this frame opened before),
    // step count 0.
    void openDialog(const std::string& title, const std::string& message, int maximum, bool elapsedTime = false);
    // Lends the dialog and the step count to the protocol or the link, whose
    // own waits then advance and cancel the same dialog.
    void lendToProtocol();
    void lendToLink();
    void takeBackFromProtocol();
    void takeBackFromLink();
    void closeDialog();

private:
    CGestor& gestor;
    bool savedBusy;
    IProgress* savedDialog;
    int savedCount;
    IProgress* savedProtocolDialog;
    std::unique_ptr<IProgress> dialog;
    bool lentProtocol = false;
    bool lentLink = false;
};
