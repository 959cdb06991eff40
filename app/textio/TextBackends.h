#pragma once

#include <memory>

namespace platform {
class AtspiAccessibility;
class QtPasteboard;
class X11ActiveWindow;
} // namespace platform

namespace lexora {

// The real clipboard, active window and accessibility of the desktop, installed for the
// process while this lives. The X11 ones only on an X server.
class TextBackends {
public:
    TextBackends();
    ~TextBackends();

private:
    std::unique_ptr<platform::QtPasteboard> pasteboard_;
    std::unique_ptr<platform::X11ActiveWindow> activeWindow_;
    std::unique_ptr<platform::AtspiAccessibility> accessibility_;
};

} // namespace lexora
