#include "panels/monitoring/CLentProgress.h"

#include "controller/CClampedProgress.h"
#include "controller/CGestor.h"

CLentProgress::CLentProgress(CGestor& gestor, const std::string& title, int maximum)
    : gestor(gestor), savedBusy(gestor.busy), savedDialog(gestor.progressDialog), savedCount(gestor.progressCount)
{
    gestor.progressCount = 0;
    if (gestor.progressFactory) {
        // A series can take more steps than the maximum: the dialog holds
        // below it rather than close itself mid-series.
        dialog = std::make_unique<CClampedProgress>(gestor.progressFactory->open(title, title, maximum), maximum);
    }
    gestor.progressDialog = dialog.get();
    gestor.busy = true;
    lent = true;
}

CLentProgress::~CLentProgress()
{
    takeBack();
}

bool CLentProgress::step()
{
    ++gestor.progressCount;
    if (!dialog)
        return true;
    return dialog->update(gestor.progressCount, std::string());
}

void CLentProgress::takeBack()
{
    if (!lent)
        return;
    lent = false;
    dialog.reset();
    // An operation still running below the page keeps its own dialog,
    // count and busy state.
    gestor.progressDialog = savedDialog;
    gestor.progressCount = savedCount;
    gestor.busy = savedBusy;
}
