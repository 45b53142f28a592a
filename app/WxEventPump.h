#pragma once
// Lets the toolkit dispatch what is waiting while an operation runs without a
// progress dialog.

#include "platform/IEventPump.h"

class WxEventPump : public IEventPump {
public:
    void yield() override;
};
