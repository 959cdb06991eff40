#include "app/textio/SnippetEngine.h"

#include "base/Text.h"
#include "core/hotkeys/KeyNames.h"
#include "core/layout/KeyPositions.h"
#include "platform/events/InputEvent.h"
#include "platform/keys/KeySender.h"

#include <algorithm>
#include <utility>

namespace lexora {
namespace {

using namespace KeyPositions;
// Ctrl and Super: a shortcut is no typing. Shift and Alt type characters.
constexpr int64_t kShortcutModifiers[] = {kCommand, kRightCommand, kControl, kRightControl};
constexpr int64_t kResetKeys[] = {kReturn, kTab, kEscape};

} // namespace

SnippetEngine::SnippetEngine(platform::KeySender& sender, Services services)
    : sender_(sender)
    , services_(std::move(services))
{
}

bool SnippetEngine::isShortcut(const platform::InputEvent& event)
{
    return std::ranges::any_of(event.heldKeys, [](int64_t held) {
        return std::ranges::find(kShortcutModifiers, held) != std::end(kShortcutModifiers);
    });
}

bool SnippetEngine::movesTheCaret(int64_t key)
{
    return std::ranges::find(kResetKeys, key) != std::end(kResetKeys)
        || std::ranges::find(kEditingKeys, key) != std::end(kEditingKeys);
}

void SnippetEngine::handleKeyDown(const platform::InputEvent& event)
{
    if (isExpanding_) {
        if (collecting_)
            noteKeyAheadOfHold(event);
        return;
    }
    if (services_.ownWindowHasKeyboard && services_.ownWindowHasKeyboard())
        return;
    if (services_.isSecureInput && services_.isSecureInput()) {
        matcher.reset(); // a keyword never spans into or out of a password
        return;
    }
    if (isShortcut(event) || movesTheCaret(event.keyCode)) {
        matcher.reset();
        return;
    }
    if (event.keyCode == kBackspace) {
        matcher.backspace();
        return;
    }
    if (event.text.empty())
        return;
    if (auto snippet = matcher.type(event.text))
        expand(*snippet);
}

void SnippetEngine::whenIdle(std::function<void()> fn)
{
    if (isExpanding_)
        idle_.push_back(std::move(fn));
    else
        fn();
}

void SnippetEngine::noteKeyAheadOfHold(const platform::InputEvent& event)
{
    // A modifier alone types nothing and moves nothing: the panel's tap, or a Shift about to type.
    if (KeyNames::modifierKey(event.keyCode) || event.keyCode == kCapsLock)
        return;
    if (isShortcut(event) || movesTheCaret(event.keyCode) || event.keyCode == kBackspace || event.text.empty())
        keywordLeft_ = true;
    else
        typedAhead_ += event.text;
}

void SnippetEngine::expand(const Snippet& snippet)
{
    isExpanding_ = true;
    // Keys typed before the hold takes the keyboard reach the application after the keyword.
    collecting_ = true;
    typedAhead_.clear();
    keywordLeft_ = false;
    std::weak_ptr<bool> alive = alive_;
    // A key typed right after the keyword would land between our Backspaces and the paste. The
    // keys are held from here: rendering and pasting read the clipboard, which its owner may take
    // up to the whole read limit to hand over.
    Work work = [this, alive, snippet](std::function<void()> done) {
        if (alive.expired())
            return done();
        std::function<void()> proceed = [this, alive, snippet, done] {
            if (alive.expired())
                return done();
            collecting_ = false;
            // Backspace, Return, an arrow or a shortcut moved on from the keyword: it stays as typed.
            if (keywordLeft_) {
                finish();
                return done();
            }
            // Characters typed after the keyword go with it, and come back after the snippet's text.
            size_t deletions = base::graphemeCount(snippet.keyword) + base::graphemeCount(typedAhead_);
            goOn();
            std::string text = services_.render ? services_.render(snippet) : snippet.text;
            goOn();
            replace(deletions, text + typedAhead_, [this, alive, done] {
                if (alive.lock())
                    finish();
                done();
            });
        };
        if (services_.afterTypedKeys)
            services_.afterTypedKeys(std::move(proceed));
        else
            proceed();
    };
    // What waited for the expansion runs once the keys typed during it are let go.
    Work whole = [this, alive, work](std::function<void()> done) {
        work([this, alive, done] {
            done();
            if (!alive.expired())
                for (auto& fn : std::exchange(idle_, {}))
                    fn();
        });
    };
    if (!holder_ || !holder_(whole, kClipboardPatience))
        whole([] {});
}

void SnippetEngine::replace(size_t deletions, const std::string& text, std::function<void()> done)
{
    // The keyword's last key reaches the application first, then our Backspaces, then the paste.
    step_ = base::mainLoop().postAfter(kSettleDelay, [this, text, deletions, done] {
        if (services_.isSecureInput && services_.isSecureInput())
            return done(); // the focus went to a password meanwhile: post nothing
        for (size_t i = 0; i < deletions; ++i)
            sender_.press(kBackspace, 0, platform::EventMark::ownInput);
        base::mainLoop().post([this, text, done] {
            step_ = base::mainLoop().postAfter(kSettleDelay, [this, text, done] {
                if (!services_.paste)
                    return done();
                goOn();
                services_.paste(text, done);
            });
        });
    });
}

void SnippetEngine::goOn()
{
    if (goesOn_)
        goesOn_();
}

void SnippetEngine::finish()
{
    isExpanding_ = false;
    matcher.reset();
}

} // namespace lexora
