/*
 * Plays the part of the event tap on the simulated bus: each event goes to the handler given at
 * start, and key events it does not hold back are recorded as delivered. Held keys given for
 * replay are turned into marked events, counted with the gate, and injected on a later main loop
 * turn, so that they meet the handler again. After a stop they bypass it and are recorded
 * directly.
 */
#include "app/switcher/SimSwitcherTap.h"

#include "base/MainLoop.h"
#include "platform/events/InputEventSource.h"
#include "platform/keys/KeyModifiers.h"

namespace lexora {

namespace KeyModifiers = platform::KeyModifiers;

SimSwitcherTap::SimSwitcherTap(
    platform::InputEventSource& bus, std::function<void(const platform::InputEvent&)> inject)
    : bus_(bus)
    , inject_(std::move(inject))
{
}

SimSwitcherTap::~SimSwitcherTap() { *alive_ = false; }

bool SimSwitcherTap::start(std::shared_ptr<TapGate> gate, Handler handler)
{
    if (failsToStart)
        return false;
    // A second start while listening succeeds but keeps the first gate and handler.
    if (subscription_)
        return true;
    gate_ = std::move(gate);
    handler_ = std::move(handler);
    subscription_ = bus_.listen([this](const platform::InputEvent& event) {
        const double now = std::chrono::duration<double>(base::mainLoop().now().time_since_epoch()).count();
        if (!handler_(event, now, std::nullopt) && event.kind != platform::InputEvent::Kind::buttonDown)
            delivered.push_back(event);
    });
    return true;
}

void SimSwitcherTap::stop() { subscription_ = {}; }

void SimSwitcherTap::replay(const std::vector<TapGate::HeldKey>& keys)
{
    std::vector<platform::InputEvent> events;
    for (const TapGate::HeldKey& key : keys) {
        platform::InputEvent event;
        event.kind = key.isDown ? platform::InputEvent::Kind::keyDown : platform::InputEvent::Kind::keyUp;
        event.source = platform::InputSource::own;
        event.mark = platform::EventMark::replay;
        event.keyCode = key.keyCode;
        event.xKeycode = key.xKeycode;
        event.capsLock = key.capsLock;
        // Only a press carries text. If Command and Shift were held, the loop below adds 55 and 56
        // to `heldKeys`.
        event.text = key.isDown ? key.text : std::string();
        // The left-hand key of each modifier held with it.
        for (auto [bit, position] : {std::pair{KeyModifiers::command, 55}, std::pair{KeyModifiers::shift, 56},
                 std::pair{KeyModifiers::option, 58}, std::pair{KeyModifiers::control, 59}})
            if (key.modifiers & bit)
                event.heldKeys.push_back(position);
        events.push_back(std::move(event));
    }
    if (sendLate) {
        // Not yet counted with the gate: that happens in `send`, once `sendWaiting` is called.
        waiting_.insert(waiting_.end(), events.begin(), events.end());
        return;
    }
    send(std::move(events));
}

void SimSwitcherTap::sendWaiting() { send(std::exchange(waiting_, {})); }

void SimSwitcherTap::send(std::vector<platform::InputEvent> events)
{
    if (events.empty())
        return;
    // Counted before the loss test below, so that with `loseReplays` the gate expects events that
    // never come back.
    if (gate_ && subscription_)
        gate_->sent(events.size(), std::chrono::duration<double>(base::mainLoop().now().time_since_epoch()).count());
    if (loseReplays)
        return;
    std::weak_ptr<bool> alive = alive_;
    base::mainLoop().post([this, alive, events = std::move(events)] {
        if (alive.expired())
            return;
        for (const auto& event : events) {
            // Looked up for each event: a stop before this turn, or during an earlier `inject_`,
            // diverts the rest.
            if (subscription_)
                inject_(event);
            else
                delivered.push_back(event); // stopped: straight to the application
        }
    });
}

} // namespace lexora
