#pragma once

#include "platform/events/InputEventSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class ExpectedEventQueue;

// The process's one listen-only view of keys and clicks: its own X connection on its own thread,
// XInput2 raw events on the root window, the XKB state in server order, each event classified
// once (the user's, ours with its mark, or a foreign program's). Listeners run on the main thread.
class X11InputThread final : public InputEventSource {
public:
    // nullptr when the display cannot be opened or lacks XInput 2.1, XTEST or XKEYBOARD.
    static std::unique_ptr<X11InputThread> start(
        const std::string& displayName, ExpectedEventQueue& expected);
    ~X11InputThread() override;

    X11InputThread(const X11InputThread&) = delete;
    X11InputThread& operator=(const X11InputThread&) = delete;

    // Main thread; events are posted through the main loop in the order the server sent them.
    base::Subscription listen(Listener listener) override;
    // After a round trip to the server, once the thread has handled every event read before it:
    // a hold asked for before this call is then in force, and every key that reached the
    // applications ahead of it has reached the listeners.
    void afterPendingEvents(std::function<void()> fn) override;
    // Set once the thread has selected its events: what happens afterwards is seen; unset again
    // when its connection is lost. Any thread.
    bool isListening() const;
    // Told on the main thread once the connection to the server is lost: no event comes any more.
    [[nodiscard]] base::Subscription onLost(std::function<void()> fn);

    // A key of the user's played again by XTest, marked as a replay; a key-down with a group is
    // played in that keyboard group, whatever group is locked now.
    struct ReplayKey {
        uint32_t xKeycode = 0;
        bool down = false;
        std::optional<uint32_t> group = std::nullopt;
        // Typed after a click of the user's: it goes where the click leaves the focus, once the
        // click has reached its window, and not to the hold's window.
        bool followsClick = false;
    };
    // A hold on the keyboard, run on the input thread: while it wants to hold, every hardware
    // keyboard is grabbed, so the applications get none of the user's keys until they are played
    // again.
    struct Interceptor {
        // Each key and button event, with the monotonic time in seconds and, for keys, whether
        // the grab kept it from the applications; true keeps it (it is played again later).
        std::function<bool(const InputEvent&, double now, std::optional<bool> grabbed)> filter;
        std::function<bool()> wantsHold;
        // The fix changing the text now, a number of its own for each; none while none runs.
        // Clicks wait until it ends, even after its keys go free.
        std::function<std::optional<uint64_t>()> fix;
        // Keys held past their deadline, played again at once; and the next deadline.
        std::function<std::vector<ReplayKey>(double now)> overdue;
        std::function<std::optional<double>()> nextDeadline;
        // After keys were played again: those that went to the server, in order, and when.
        std::function<void(const std::vector<ReplayKey>& keys, double now)> sent;
        // Keys to be played again that were not: the window they were held for is gone.
        std::function<void(const std::vector<ReplayKey>& keys, double now)> dropped;
    };
    // nullptr removes it and releases the keyboard. Any thread.
    void intercept(std::shared_ptr<Interceptor> interceptor);
    // Removes `interceptor` only while it is the one installed: another may have replaced it.
    void stopIntercepting(const std::shared_ptr<Interceptor>& interceptor);
    // Plays keys again on this thread's connection, in order. Any thread.
    void replay(std::vector<ReplayKey> keys);
    // The interceptor's wish to hold may have changed. Any thread.
    void wake();
    // Whether the hardware keyboards are grabbed now. Any thread.
    bool isHolding() const;
    // Whether the pointer is grabbed now: a click waits in the server until it is let go. Any
    // thread.
    bool isHoldingClicks() const;
    // The window that had the keyboard focus as the key that began the current hold was typed
    // (whatever took the focus before the hold was taken); none while nothing is held. Any thread.
    std::optional<uint64_t> holdFocus() const;
    // Monotonic seconds, the interceptor's clock.
    static double now();

    struct Impl;

private:
    explicit X11InputThread(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
