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

class SettingsStore;

// The snippet's text as it is pasted: template variables filled from the clipboard and the
// settings, selection and application values empty, no wrapping.
std::string renderSnippet(const Snippet& snippet, const SettingsStore& settings);

// Snippet expansion on the real desktop: the engine pastes through the clipboard (transient
// write, restore), is silent while input is secure, forgets the typed text when another
// application comes to the front, and the clipboard's shortcuts go out through `sender`.
// The clipboard, active window and accessibility must be installed first. Main thread.
class SnippetExpander {
public:
    SnippetExpander(platform::KeySender& sender, std::function<platform::InputEventSource*()> source,
        SettingsStore& settings, std::function<bool()> ownWindowHasKeyboard);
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
