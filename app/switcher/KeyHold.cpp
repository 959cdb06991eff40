/*
 * Keeps the user's keystrokes back on a keyboard tap while a work types, then plays them again.
 * run() starts the tap with a new gate, or reuses one still settling, and hands the work a
 * callback that leads to finish(). Events seen by the tap post catchUp() to the main loop; it
 * waits while working_ is set, then replays what may go and stops the tap once the hold is quiet.
 * gate_ doubles as the sign that the tap is installed.
 */
#include "app/switcher/KeyHold.h"

#include "app/switcher/SwitcherTap.h"
#include "app/switcher/TapGate.h"
#include "base/MainLoop.h"

namespace lexora {
namespace {

double now()
{
    return std::chrono::duration<double>(base::mainLoop().now().time_since_epoch()).count();
}

} // namespace

KeyHold::KeyHold(std::unique_ptr<SwitcherTap> tap)
    : tap_(std::move(tap))
{
}

KeyHold::~KeyHold()
{
    *alive_ = false;
    gateChanged_.reset();
    tap_->stop();
}

bool KeyHold::startTap()
{
    if (gate_)
        return true;
    auto gate = std::make_shared<TapGate>();
    std::weak_ptr<bool> alive = alive_;
    // The weak pointer is tested on the main loop, where this object lives, since the posted call
    // may run after its end.
    auto later = [alive, this] {
        base::mainLoop().post([alive, this] {
            if (!alive.expired())
                catchUp();
        });
    };
    bool started = tap_->start(
        gate, [gate, later](const platform::InputEvent& event, double at, std::optional<bool> grabbed) {
            // Nothing here decides on words: every message and every replay just asks the
            // main thread to play what may go.
            bool held = gate->filter(event, at, [later](TapMessage) { later(); }, grabbed);
            later();
            return held;
        });
    if (!started)
        return false;
    gate_ = std::move(gate);
    gateChanged_ = gate_->subscribe([tap = tap_.get()] { tap->holdChanged(); });
    return true;
}

bool KeyHold::run(Work work, std::chrono::milliseconds patience)
{
    if (working_ || !startTap())
        return false;
    working_ = true;
    settle_.reset();
    gate_->startWork(patience);
    gate_->releaseKeysHeldDown(now());
    auto finished = std::make_shared<bool>(false);
    std::weak_ptr<bool> alive = alive_;
    // Each run has its own flag, so a second call of an earlier work's callback cannot end a later
    // work.
    work([this, alive, finished] {
        if (alive.expired() || std::exchange(*finished, true))
            return;
        finish();
    });
    return true;
}

void KeyHold::goesOn()
{
    if (working_ && gate_)
        gate_->renewWork(now());
}

void KeyHold::finish()
{
    working_ = false;
    if (!gate_)
        return;
    gate_->endWork(now());
    gate_->caughtUp();
    gate_->heldFollowTheLayout();
    // Before the keys typed meanwhile: a key pressed after it ends its repeat, as on a keyboard.
    if (auto keys = gate_->pressKeysStillHeld(now()); !keys.empty())
        tap_->replay(keys);
    std::weak_ptr<bool> alive = alive_;
    settle_ = base::mainLoop().postAfter(std::chrono::duration_cast<std::chrono::milliseconds>(kSettleLimit),
        [this, alive] {
            // A work begun before the limit keeps the tap: its own finish() sets a new timer.
            if (alive.expired() || working_ || !gate_)
                return;
            stopTap();
        });
    catchUp();
}

void KeyHold::catchUp()
{
    if (!gate_ || working_)
        return;
    gate_->caughtUp();
    gate_->handOverHeld(
        false, now(), [this](const std::vector<TapGate::HeldKey>& keys) { tap_->replay(keys); });
    bool quiet = gate_->read([](const TapGate::State& state) { return state.hold.isQuiet(); });
    if (quiet)
        stopTap();
}

void KeyHold::stopTap()
{
    // The subscription goes first, so a change of the gate no longer calls holdChanged() on a tap
    // being stopped.
    gateChanged_.reset();
    tap_->stop();
    // Keys the tap held up to its stop would go with the gate: they are played now.
    if (auto keys = gate_->takeHeld(true, now()); !keys.empty())
        tap_->replay(keys);
    gate_.reset();
}

} // namespace lexora
