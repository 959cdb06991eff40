#pragma once

#include "app/textio/KeyboardTap.h"
#include "app/textio/SnippetEngine.h"
#include "base/Observable.h"

#include <functional>

namespace platform {
class InputEventSource;
class KeySender;
} // namespace platform

namespace lexora {

// Snippet expansion on the real desktop: the engine pastes through the clipboard (transient
// write, restore), is silent while input is secure, forgets the typed text when another
// application comes to the front, and the clipboard's shortcuts go out through `sender`.
// The clipboard, active window and accessibility must be installed first. Main thread.
class SnippetExpander {
public:
    struct Hooks {
        // The snippet's text with its template variables filled in; its plain text without it.
        std::function<std::string(const Snippet&)> render;
        // One of our own windows has the keyboard.
        std::function<bool()> ownWindowHasKeyboard;
    };

    SnippetExpander(
        platform::KeySender& sender, std::function<platform::InputEventSource*()> source, Hooks hooks);
    ~SnippetExpander();
    SnippetExpander(const SnippetExpander&) = delete;
    SnippetExpander& operator=(const SnippetExpander&) = delete;

    void start();
    SnippetEngine& engine() { return engine_; }
    KeyboardTap& tap() { return tap_; }

private:
    SnippetEngine engine_;
    KeyboardTap tap_;
    base::Subscription activation_;
};

} // namespace lexora
