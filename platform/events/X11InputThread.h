#pragma once

#include "platform/events/InputEventSource.h"

#include <functional>
#include <memory>
#include <string>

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
    // Set once the thread has selected its events: what happens afterwards is seen. Any thread.
    bool isListening() const;

    struct Impl;

private:
    explicit X11InputThread(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
