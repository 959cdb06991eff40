#pragma once

#include "platform/keys/KeySender.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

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
    void takeKeyboard() override;
    std::vector<int64_t> liftModifiers(EventMark mark) override;
    void restoreModifiers(const std::vector<int64_t>& lifted, EventMark mark) override;
    void sync() override;
    bool pinFocus(std::optional<uint64_t> window) override;
    void unpinFocus() override { pinned_.reset(); }
    std::optional<uint64_t> pinnedFocus() const override { return pinned_; }

private:
    X11KeySender(Display* display, ExpectedEventQueue& expected);
    void send(uint32_t keycode, bool down, EventMark mark);
    // Runs `sendKeys` into the pinned window, if any, and flushes.
    void deliver(const std::function<void()>& sendKeys);
    // The X key codes of the modifier keys the core keyboard holds.
    std::vector<uint32_t> heldModifiers();
    // Releases the held modifiers (and any we pressed again that the user has let go); returns
    // the held ones.
    std::vector<uint32_t> releaseModifiers(EventMark mark);
    // The X key codes the hardware keyboards hold, whatever our own events did to the core one.
    std::set<uint32_t> physicallyHeld();

    Display* display_;
    ExpectedEventQueue& expected_;
    // Modifiers pressed again for the user: the XTEST device holds them until we release them,
    // and while it does, it drops our next press of that key.
    std::set<uint32_t> restored_;
    // The window a run of keys belongs to (see `pinFocus`).
    std::optional<unsigned long> pinned_;
};

} // namespace platform
