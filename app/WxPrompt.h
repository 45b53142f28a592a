#pragma once
// The message boxes the controller shows itself: OK only, centred, no parent.

#include "controller/IPrompt.h"

class WxPrompt : public IPrompt {
public:
    void message(const std::string& text, const std::string& caption) override;
};
