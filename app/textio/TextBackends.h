#pragma once

#include <memory>

namespace platform {
class AtspiAccessibility;
class InputEventSource;
class QtPasteboard;
class TypingTimes;
class X11ActiveWindow;
class X11KeyboardSwitchFilter;
} // namespace platform

namespace lexora {

// The real clipboard, active window and accessibility of the desktop, installed for the
// process while this lives, and Qt kept from rebuilding its keymap at every switch of keyboard
// device. The X11 ones only on an X server.
class TextBackends {
public:
    TextBackends();
    ~TextBackends();

    // A terminal's selection counts only until something is typed there; `events` tells of the
    // typing (null: no keys are seen, every selection counts).
    void watchTyping(platform::InputEventSource* events);

private:
    // Before the clipboard, which reads it: it goes after it.
    std::unique_ptr<platform::TypingTimes> typing_;
    std::unique_ptr<platform::QtPasteboard> pasteboard_;
    std::unique_ptr<platform::X11ActiveWindow> activeWindow_;
    std::unique_ptr<platform::AtspiAccessibility> accessibility_;
    std::unique_ptr<platform::X11KeyboardSwitchFilter> keyboardSwitch_;
};

} // namespace lexora
