/*
 * Wraps the toolkit's progress dialog, keeping every value passed on below its maximum.
 */
#include "app/WxProgress.h"

#include "panels/toolkit/Text1252.h"

#include <wx/progdlg.h>

#include <algorithm>

// A maximum of 1 or less becomes 2, so the clamp in update has at least the range 0 to 1.
WxProgress::WxProgress(const std::string& title, const std::string& message, int maximum, bool withCancel,
                       bool elapsedTime)
    : maximum(std::max(maximum, 2))
{
    long style = wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH;
    if (withCancel) {
        style |= wxPD_CAN_ABORT;
    }
    if (elapsedTime) {
        style |= wxPD_ELAPSED_TIME;
    }
    dialog = std::make_unique<wxProgressDialog>(toWx(title), toWx(message), this->maximum, nullptr, style);
}

WxProgress::~WxProgress() = default;

bool WxProgress::update(int value, const std::string& message)
{
    // With maximum 100, a value of 100 shows as 99.
    const int shown = std::clamp(value, 0, highestValue());
    return dialog->Update(shown, toWx(message));
}
