/*
 * Answers queries from plain fields; activate replaces the front application and then notifies the
 * subscribers of onActivation.
 */
#pragma once

#include "platform/windows/ActiveWindow.h"

namespace platform::sim {

class SimActiveWindow final : public ActiveWindow {
public:
    std::optional<FrontApplication> frontApplication() override { return front; }
    bool keyboardGrabbed() override { return grabbed; }
    base::Subscription onActivation(std::function<void()> fn) override
    {
        return activated.subscribe(std::move(fn));
    }

    // Another application comes to the front.
    void activate(std::optional<FrontApplication> application)
    {
        // Stored before the signal, so a subscriber asking for the front application gets the new
        // one.
        front = std::move(application);
        activated.emit();
    }

    std::optional<FrontApplication> front;
    bool grabbed = false;
    base::Signal<> activated;
};

} // namespace platform::sim
