#include "panels/monitoring/CLentProgress.h"

#include "controller/CClampedProgress.h"
#include "controller/CGestor.h"

CLentProgress::CLentProgress(CGestor& gestor, const std::string& title, int maximum) : gestor(gestor)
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
    gestor.progressDialog = nullptr;
    gestor.progressCount = 0;
    gestor.busy = false;
}
