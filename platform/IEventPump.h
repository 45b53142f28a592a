#pragma once
// Lets the toolkit dispatch pending events during a wait when no progress
// dialog is open (the application's Yield).

class IEventPump {
public:
    virtual ~IEventPump() = default;
    virtual void yield() = 0;
};
