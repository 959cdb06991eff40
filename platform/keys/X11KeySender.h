#pragma once

#include "platform/keys/KeySender.h"

#include <memory>
#include <string>

struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

class ExpectedEventQueue;

// The key sender over XTest, on a main-thread connection of its own. Every event is put on the
// expected-event queue before it is sent, so the input thread knows it as ours.
class X11KeySender final : public KeySender {
public:
    // nullptr without the display or XTEST.
    static std::unique_ptr<X11KeySender> open(const std::string& displayName, ExpectedEventQueue& expected);
    ~X11KeySender() override;

    void press(int64_t keyCode, uint32_t modifiers, EventMark mark = EventMark::ownInput) override;
    void lockGroup(uint32_t group) override;

private:
    X11KeySender(Display* display, ExpectedEventQueue& expected);
    void send(uint32_t keycode, bool down, EventMark mark);

    Display* display_;
    ExpectedEventQueue& expected_;
};

} // namespace platform
