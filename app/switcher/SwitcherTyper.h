#pragma once

#include "base/MainLoop.h"
#include "platform/keys/KeySender.h"
#include "platform/keys/KeyTranslation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class XkbKeyboardSources;
}

namespace lexora {

// The switcher's own keys: erasing, retyping and selecting text, every event marked as the
// switcher's typing. Each character goes out on the key, group and level the live keymap types
// it with; what no group types is pasted. The modifiers the user holds are lifted for each
// operation and pressed again after it while the user still holds them. Main thread.
class SwitcherTyper {
public:
    struct Services {
        // The live keymap's key for a character, the given group first.
        std::function<std::optional<platform::KeyLocation>(const std::string& character, uint32_t group)>
            locate;
        // The locked group and the Caps Lock state, read live.
        std::function<uint32_t()> currentGroup;
        std::function<bool()> capsLock;
        // Pastes through the clipboard, then calls `done`.
        std::function<void(const std::string& text, std::function<void()> done)> paste;

        // Keys of the server's keymap as `keyboard` reads it (none: every character is pasted).
        static Services onKeyboard(platform::XkbKeyboardSources* keyboard,
            std::function<void(const std::string& text, std::function<void()> done)> paste);
    };

    SwitcherTyper(platform::KeySender& sender, Services services);
    ~SwitcherTyper();

    void press(int64_t keyCode, uint32_t modifiers);
    // Each operation waits `delayMs` after every press, the last one too, then calls `done`.
    void backspace(int times, int delayMs, std::function<void()> done);
    void selectBackward(int count, int delayMs, std::function<void()> done);
    void type(const std::string& text, int delayMs, std::function<void()> done);
    // Posts nothing more of the running operation (a layout it switched comes back) and calls
    // its `done` on the next turn of the main loop.
    void cancel();
    // Returns once the window system has taken every key typed so far.
    void settle() { sender_.sync(); }
    // The keys typed from now on go to `window` (none: the one with the focus now) wherever the
    // focus goes; false when the focus has left it already (see `KeySender::pinFocus`).
    bool pinFocus(std::optional<uint64_t> window) { return sender_.pinFocus(window); }
    void unpinFocus() { sender_.unpinFocus(); }
    // Whether the window the keys are pinned to still has the focus.
    bool focusStaysPinned() { return sender_.pinFocus(sender_.pinnedFocus()); }

private:
    // One press, or a paste; a group switch rides with the press that needs it.
    struct Step {
        int64_t keyCode = -1;
        uint32_t modifiers = 0;
        std::optional<uint32_t> group;
        std::string pasted;

        static Step key(int64_t keyCode, uint32_t modifiers = 0)
        {
            Step step;
            step.keyCode = keyCode;
            step.modifiers = modifiers;
            return step;
        }
        static Step paste(std::string_view text)
        {
            Step step;
            step.pasted = text;
            return step;
        }
        static Step lock(uint32_t group)
        {
            Step step;
            step.group = group;
            return step;
        }
    };
    void run(std::vector<Step> steps, int delayMs, std::function<void()> done);
    void next();

    platform::KeySender& sender_;
    Services services_;
    std::vector<Step> steps_;
    size_t position_ = 0;
    int delayMs_ = 0;
    std::function<void()> done_;
    // The user's modifiers lifted for the run in progress.
    std::vector<int64_t> lifted_;
    std::unique_ptr<base::Timer> timer_;
    std::unique_ptr<base::Timer> firedTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
