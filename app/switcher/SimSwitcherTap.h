#pragma once

#include "app/switcher/SwitcherTap.h"
#include "base/Observable.h"
#include "platform/events/InputEvent.h"

#include <vector>

namespace platform {
class InputEventSource;
}

namespace lexora {

// The switcher's tap on the simulated desktop: the gate sees each event of the bus on the main
// thread; what it does not hold reaches the "application" (`delivered`); replays are put back on
// the bus by `inject` on the next turn of the main loop, marked as replays.
class SimSwitcherTap final : public SwitcherTap {
public:
    SimSwitcherTap(platform::InputEventSource& bus, std::function<void(const platform::InputEvent&)> inject);
    ~SimSwitcherTap() override;

    bool start(std::shared_ptr<TapGate> gate, Handler handler) override;
    void stop() override;
    void replay(const std::vector<TapGate::HeldKey>& keys) override;
    void holdChanged() override { }

    bool failsToStart = false;
    // Replays vanish on their way back.
    bool loseReplays = false;
    // Replays wait to be sent until `sendWaiting()`, as on a machine too busy to send them at once.
    bool sendLate = false;
    void sendWaiting();
    // The key events the application received, in order.
    std::vector<platform::InputEvent> delivered;

private:
    platform::InputEventSource& bus_;
    std::function<void(const platform::InputEvent&)> inject_;
    void send(std::vector<platform::InputEvent> events);

    Handler handler_;
    std::shared_ptr<TapGate> gate_;
    std::vector<platform::InputEvent> waiting_;
    base::Subscription subscription_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
