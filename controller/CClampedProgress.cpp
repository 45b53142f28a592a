/*
 * Relays progress to an owned dialog and returns its answer.
 */
#include "controller/CClampedProgress.h"

#include <algorithm>

CClampedProgress::CClampedProgress(std::unique_ptr<IProgress> dialog, int maximum)
    : dialog(std::move(dialog)), maximum(maximum)
{
}

bool CClampedProgress::update(int value, const std::string& message)
{
    if (!dialog)
        return true;
    // With maximum 10, 12 becomes 9; with maximum 0, 5 becomes 0.
    const int shown = std::max(0, std::min(value, maximum - 1));
    return dialog->update(shown, message);
}
