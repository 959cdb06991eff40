#pragma once

#include <QAbstractNativeEventFilter>

#include <array>
#include <cstdint>
#include <memory>

namespace platform {

// Keeps Qt from building its keymap again each time keys come from another keyboard device than
// the last: the XTest keys of a fix after the user's own, and the user's next key after them. The
// server tells every such switch as a new keyboard, and Qt answers each with dozens of round
// trips on the main thread, which the fix's typing then waits behind. A new keyboard built from
// other names (the user's layouts changed) still reaches Qt. Filters the application's events
// while it lives. Main thread.
class X11KeyboardSwitchFilter final : public QAbstractNativeEventFilter {
public:
    // nullptr off X11 or without XKB.
    static std::unique_ptr<X11KeyboardSwitchFilter> install();
    ~X11KeyboardSwitchFilter() override;
    X11KeyboardSwitchFilter(const X11KeyboardSwitchFilter&) = delete;
    X11KeyboardSwitchFilter& operator=(const X11KeyboardSwitchFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11KeyboardSwitchFilter(uint8_t xkbEvent, int32_t coreKeyboard);

    uint8_t xkbEvent_;
    int32_t coreKeyboard_;
    // The names of the keymap Qt built last.
    std::array<unsigned long, 4> names_;
};

} // namespace platform
