#pragma once

#include "platform/windows/WindowFocus.h"

#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>

namespace base {
class Timer;
}

namespace lexora {

// Brings the panel's results back to the window the user was typing in. The panel takes the
// keyboard when it opens, so that window is noted first; a paste waits for it to be active
// again (asking for it if need be) and then types the text with the paste shortcut. When it
// does not come back the paste is skipped and the text is left on the clipboard. Main thread.
class PasteBack {
public:
    // Lets the panel's window go before anything is asked of the previous one.
    static constexpr auto kPasteDelay = std::chrono::milliseconds(60);
    static constexpr auto kRefocusTimeout = std::chrono::milliseconds(300);
    static constexpr auto kRefocusPoll = std::chrono::milliseconds(10);

    explicit PasteBack(platform::WindowFocus& focus);
    ~PasteBack();
    PasteBack(const PasteBack&) = delete;
    PasteBack& operator=(const PasteBack&) = delete;

    // Notes the active window, before the panel takes the focus. While `own` (the panel's window,
    // just closed) is still active the window noted before stays.
    void recordPrevious(std::optional<platform::WindowFocus::WindowID> own = std::nullopt);
    std::optional<platform::WindowFocus::WindowID> previous() const { return previous_; }
    // Gives the keyboard back to the noted window (the panel closed by a key).
    void refocus();
    // Waits for the noted window and pastes into it, or leaves the text on the clipboard.
    void paste(const std::string& text, const std::optional<std::string>& html);

private:
    struct Pending {
        std::string text;
        std::optional<std::string> html;
        std::optional<platform::WindowFocus::WindowID> window;
        std::chrono::steady_clock::time_point deadline;
        bool asked = false;
        std::unique_ptr<base::Timer> timer;
    };
    using Iterator = std::list<Pending>::iterator;

    void step(Iterator pending);

    platform::WindowFocus& focus_;
    std::optional<platform::WindowFocus::WindowID> previous_;
    std::list<Pending> pending_;
};

} // namespace lexora
