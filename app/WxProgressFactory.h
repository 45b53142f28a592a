/*
 * The caller owns each dialog through the returned pointer, and releasing it closes the dialog.
 */
#pragma once
// Opens the progress dialogs of the controller's operations.

#include "platform/IProgress.h"

class WxProgressFactory : public IProgressFactory {
public:
    std::unique_ptr<IProgress> open(const std::string& title, const std::string& message,
                                    int maximum) override;
    // Differs from open only in showing the running time.
    std::unique_ptr<IProgress> openWithElapsedTime(const std::string& title, const std::string& message,
                                                   int maximum) override;
};
