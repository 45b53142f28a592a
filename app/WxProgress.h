#pragma once
// The modal progress dialog of one controller operation. The bar never
// reaches the dialog's maximum while the operation runs: reaching it would
// hide the dialog and give the frame back to the user mid-operation, and
// passing it is refused by the toolkit. The dialog goes when the object goes.

#include "platform/IProgress.h"

#include <memory>

class wxProgressDialog;

class WxProgress : public IProgress {
public:
    // withCancel false gives a dialog the user cannot stop; elapsedTime
    // shows the time since the dialog opened.
    WxProgress(const std::string& title, const std::string& message, int maximum, bool withCancel = true,
               bool elapsedTime = false);
    ~WxProgress() override;
    bool update(int value, const std::string& message = std::string()) override;

    // The highest value the bar may show: one below the maximum.
    int highestValue() const { return maximum - 1; }

private:
    std::unique_ptr<wxProgressDialog> dialog;
    int maximum;
};
