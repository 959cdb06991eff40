#pragma once

#include "app/textio/Clipboard.h"
#include "base/MainLoop.h"
#include "platform/pasteboard/Pasteboard.h"
#include "core/snippets/SnippetMatcher.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class KeySender;
struct InputEvent;
} // namespace platform

namespace lexora {

// Feeds typed keys to the snippet matcher and replaces a typed keyword by its snippet: the
// keyword, which has already reached the application, is deleted with Backspace presses of our
// own, and the rendered text is pasted. Main thread.
class SnippetEngine {
public:
    static constexpr auto kSettleDelay = std::chrono::milliseconds(30);
    // The expansion reads the clipboard, which may take its owner the whole read limit, and waits
    // for the paste to be served, at most until keys may follow it; the clipboard goes back later.
    static constexpr auto kClipboardPatience = platform::Pasteboard::kReadLimit + Clipboard::kPasteKeysWait;

    struct Services {
        // Pastes through the clipboard (with transient markers), then calls `done` once keys may
        // follow the paste; the clipboard is put back on its own time.
        std::function<void(const std::string& text, std::function<void()> done)> paste;
        // The snippet's text with its template variables filled in.
        std::function<std::string(const Snippet&)> render;
        // A password field or another client's keyboard grab: nothing is fed, nothing is posted.
        std::function<bool()> isSecureInput;
        // One of our own windows has the keyboard: typing there never expands.
        std::function<bool()> ownWindowHasKeyboard;
        // Calls `fn` once every key typed up to now has reached the engine, and a hold of the
        // keyboard asked for before is in force; unset: at once.
        std::function<void(std::function<void()> fn)> afterTypedKeys;
    };
    // Runs a piece of work (which calls its `done` once) while the user's keys are held back,
    // then plays them in order; false, and nothing runs, when nothing can hold them now.
    // `patience`: how much longer than a switcher's fix the work may hold them.
    using Work = std::function<void(std::function<void()> done)>;
    using KeyHolder = std::function<bool(Work work, std::chrono::milliseconds patience)>;

    SnippetEngine(platform::KeySender& sender, Services services);

    SnippetMatcher matcher;
    bool isExpanding() const { return isExpanding_; }

    void handleKeyDown(const platform::InputEvent& event);
    // Runs `fn` now, or once the expansion under way is done and the keys typed during it are let go.
    void whenIdle(std::function<void()> fn);
    // Keys typed while an expansion deletes and pastes come out after it, through `holder`; as each
    // step is taken, `goesOn` tells it that the expansion is not stuck (a starved program may take
    // longer than the holder's patience over the whole).
    void setKeyHolder(KeyHolder holder, std::function<void()> goesOn = {})
    {
        holder_ = std::move(holder);
        goesOn_ = std::move(goesOn);
    }

private:
    static bool isShortcut(const platform::InputEvent& event);
    static bool movesTheCaret(int64_t key);
    // A key that reached the application after the keyword, ahead of the hold: typed, or held by
    // the switcher and played again.
    void noteKeyAheadOfHold(const platform::InputEvent& event);
    void expand(const Snippet& snippet);
    void replace(size_t deletions, const std::string& text, std::function<void()> done);
    void goOn();
    void finish();

    platform::KeySender& sender_;
    Services services_;
    KeyHolder holder_;
    std::function<void()> goesOn_;
    bool isExpanding_ = false;
    // From the expansion's start until the hold is in force: the text typed after the keyword,
    // and whether another key moved on from it.
    bool collecting_ = false;
    std::string typedAhead_;
    bool keywordLeft_ = false;
    std::vector<std::function<void()>> idle_;
    std::unique_ptr<base::Timer> step_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
