#pragma once
// The progress dialog of one operation as the controller lends it around.
// Steps are counted beforehand, but the link adds steps of its own while it
// dials and answers, so a count can run past the maximum; the toolkit's
// dialog must never be shown its maximum before the operation ends (it hides
// itself and gives the window back mid-operation), so every value is held
// below it.

#include "platform/IProgress.h"

#include <memory>
#include <string>

class CClampedProgress : public IProgress {
public:
    CClampedProgress(std::unique_ptr<IProgress> dialog, int maximum);
    bool update(int value, const std::string& message = std::string()) override;
    int getMaximum() const { return maximum; }

private:
    std::unique_ptr<IProgress> dialog;
    int maximum;
};
