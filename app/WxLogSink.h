#pragma once
// The communications log pane as the log writes into it.

#include "platform/ILogSink.h"

class wxTextCtrl;

class WxLogSink : public ILogSink {
public:
    explicit WxLogSink(wxTextCtrl* pane) : pane(pane) {}
    void append(const std::string& text) override;
    size_t length() const override;
    void removeFront(size_t count) override;

private:
    wxTextCtrl* pane;   // the frame's
};
