/*
 * Connects a TapGate to the X11 input thread. start() wraps the handler and the gate's calls in an
 * interceptor and installs it, replay() hands held keys back to the thread, and stop() takes the
 * interceptor out. The callbacks share ownership of the gate, so it lives as long as the
 * interceptor does, even once gate_ is reset.
 */
#include "app/switcher/X11SwitcherTap.h"

#include "kit/diagnostics/Log.h"
#include "platform/events/X11InputThread.h"

namespace lexora {
namespace {

// Keeps the order but leaves out keys whose X key code is 0, so the result can be shorter than the
// input.
std::vector<platform::X11InputThread::ReplayKey> replayKeys(const std::vector<TapGate::HeldKey>& keys)
{
    std::vector<platform::X11InputThread::ReplayKey> out;
    out.reserve(keys.size());
    for (const TapGate::HeldKey& key : keys)
        if (key.xKeycode != 0)
            out.push_back({key.xKeycode, key.isDown, key.group, key.followsClick});
    return out;
}

} // namespace

X11SwitcherTap::X11SwitcherTap(platform::X11InputThread& thread)
    : thread_(thread)
{
}

X11SwitcherTap::~X11SwitcherTap() { stop(); }

bool X11SwitcherTap::start(std::shared_ptr<TapGate> gate, Handler handler)
{
    if (running_)
        return true;
    if (!thread_.isListening()) {
        orvane::Log::warnOnce(kNoTapNote);
        return false;
    }
    // Once the thread is lost, the cleared flag lets a later start() install a new interceptor and
    // makes stop() skip stopIntercepting().
    lostWatch_ = thread_.onLost([this] {
        running_ = false;
        if (lost)
            lost();
    });
    auto interceptor = std::make_shared<platform::X11InputThread::Interceptor>();
    interceptor->filter = std::move(handler);
    interceptor->wantsHold = [gate] { return gate->wantsHold(); };
    interceptor->fix = [gate] { return gate->runningWork(); };
    interceptor->overdue = [gate](double now) { return replayKeys(gate->overdue(now)); };
    interceptor->nextDeadline = [gate] { return gate->nextDeadline(); };
    interceptor->sent = [gate](const std::vector<platform::X11InputThread::ReplayKey>& keys, double now) {
        for (const auto& key : keys)
            gate->sent(key.xKeycode, key.down, now);
    };
    // keysDropped is copied now, so a callback assigned after start() is not seen; it is called
    // only when the gate's dropped() returns true.
    interceptor->dropped
        = [gate, told = keysDropped](const std::vector<platform::X11InputThread::ReplayKey>& keys, double) {
              orvane::Log::warn(kDroppedNote);
              if (gate->dropped(keys.size()) && told)
                  told();
          };
    gate_ = gate;
    // Kept so that stop() can name the interceptor it removes.
    interceptor_ = interceptor;
    thread_.intercept(std::move(interceptor));
    running_ = true;
    return true;
}

void X11SwitcherTap::stop()
{
    // Dropped even when not running, since the watch's callback captures this object.
    lostWatch_.reset();
    if (!running_)
        return;
    thread_.stopIntercepting(interceptor_);
    interceptor_.reset();
    running_ = false;
    gate_.reset();
}

void X11SwitcherTap::replay(const std::vector<TapGate::HeldKey>& keys)
{
    // A key without an X key code cannot be played: it is gone from the moment it was released.
    for (const TapGate::HeldKey& key : keys)
        if (key.xKeycode == 0 && gate_)
            gate_->sent(0, key.isDown, platform::X11InputThread::now());
    // For key codes 38, 0 and 40, the loop above reports the 0 to the gate and the thread gets
    // only 38 and 40.
    thread_.replay(replayKeys(keys));
}

void X11SwitcherTap::holdChanged() { thread_.wake(); }

} // namespace lexora
