#pragma once

#include "base/MainLoop.h"
#include "base/Observable.h"

#include <functional>
#include <memory>

namespace platform {
class InputEventSource;
struct InputEvent;
} // namespace platform

namespace lexora {

class SnippetEngine;

// The listen-only view of the user's typing for snippets, on the one input thread's events.
// While the input thread is missing (no XInput 2), it says so once and asks again every 3 s.
// Modifier taps for the hotkeys come from the same events through `ModifierTaps`. Main thread.
class KeyboardTap {
public:
    static constexpr auto kRetryInterval = std::chrono::seconds(3);
    static constexpr const char* kMissingWarning = "Клавиатура: нет отслеживания клавиш (XInput 2 или "
                                                   "RECORD) — сниппеты и одиночные клавиши ждут разрешения";

    // `source`: the input thread, or nullptr while there is none.
    KeyboardTap(SnippetEngine& engine, std::function<platform::InputEventSource*()> source);

    void start();
    // The active application changed (_NET_ACTIVE_WINDOW): the caret is elsewhere.
    void applicationChanged();
    bool isInstalled() const { return static_cast<bool>(subscription_); }

private:
    void install();
    void handle(const platform::InputEvent& event);

    SnippetEngine& engine_;
    std::function<platform::InputEventSource*()> source_;
    base::Subscription subscription_;
    std::unique_ptr<base::Timer> retry_;
};

} // namespace lexora
