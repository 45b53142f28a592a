/*
 * Saves the controller's busy flag, dialog, step count and the protocol's dialog on construction
 * and puts them back on destruction, so that frames can nest on the stack. An inner frame's dialog
 * hides the outer one until it closes. Lending is remembered in two flags, so a dialog opened
 * later reaches whoever was lent the earlier one.
 */
#include "controller/COperationFrame.h"

#include "controller/CClampedProgress.h"
#include "controller/CGestor.h"

COperationFrame::COperationFrame(CGestor& gestor)
    : gestor(gestor),
      savedBusy(gestor.busy),
      savedDialog(gestor.progressDialog),
      savedCount(gestor.progressCount),
      savedProtocolDialog(gestor.protocol.getProgress())
{
    // Only the outermost frame begins a command; nested ones run inside it.
    if (++gestor.frameDepth == 1)
        gestor.protocol.beginCommand();
    gestor.busy = true;
}

COperationFrame::~COperationFrame()
{
    // Comes first: closeDialog may leave the protocol with no dialog, and takeBackFromProtocol
    // then gives it the saved one.
    closeDialog();
    takeBackFromProtocol();
    takeBackFromLink();
    gestor.busy = savedBusy;
    // Waits for the outermost frame, so an inner one never closes the connection under an
    // operation still running.
    if (--gestor.frameDepth == 0)
        gestor.closeIfConnectionLost();
}

void COperationFrame::postponePoll()
{
    gestor.postponePoll();
}

void COperationFrame::openDialog(const std::string& title, const std::string& message, int maximum,
                                 bool elapsedTime)
{
    closeDialog();
    // Must follow closeDialog, which puts the saved count back.
    gestor.progressCount = 0;
    if (gestor.progressFactory) {
        std::unique_ptr<IProgress> opened = elapsedTime
                                                ? gestor.progressFactory->openWithElapsedTime(title, message, maximum)
                                                : gestor.progressFactory->open(title, message, maximum);
        dialog = std::make_unique<CClampedProgress>(std::move(opened), maximum);
        gestor.progressDialog = dialog.get();
    }
    // closeDialog cut these pointers but left the flags set, so the new dialog is lent again.
    if (lentProtocol)
        lendToProtocol();
    if (lentLink)
        lendToLink();
}

void COperationFrame::lendToProtocol()
{
    lentProtocol = true;
    gestor.protocol.setProgress(gestor.progressDialog, gestor.progressDialog ? &gestor.progressCount : nullptr);
}

void COperationFrame::lendToLink()
{
    lentLink = true;
    gestor.link.setProgress(gestor.progressDialog, gestor.progressDialog ? &gestor.progressCount : nullptr);
}

void COperationFrame::takeBackFromProtocol()
{
    if (!lentProtocol)
        return;
    lentProtocol = false;
    gestor.protocol.setProgress(savedProtocolDialog, savedProtocolDialog ? &gestor.progressCount : nullptr);
}

void COperationFrame::takeBackFromLink()
{
    if (!lentLink)
        return;
    lentLink = false;
    // Only the controller's operations lend the link a dialog, and only one
    // of them at a time does.
    gestor.link.setProgress(nullptr, nullptr);
}

void COperationFrame::closeDialog()
{
    if (!dialog)
        return;
    // Nobody may keep pointing at the dialog once it is gone.
    if (gestor.protocol.getProgress() == dialog.get())
        gestor.protocol.setProgress(nullptr, nullptr);
    if (lentLink)
        gestor.link.setProgress(nullptr, nullptr);
    if (gestor.progressDialog == dialog.get())
        gestor.progressDialog = savedDialog;
    dialog.reset();
    gestor.progressCount = savedCount;
}
