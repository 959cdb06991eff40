#include "app/textio/SnippetEngine.h"

#include "base/Text.h"
#include "platform/events/InputEvent.h"
#include "platform/keys/KeySender.h"

#include <algorithm>

namespace lexora {
namespace {

constexpr int64_t kReturn = 36, kTab = 48, kBackspace = 51, kEscape = 53;
// Ctrl and Super: a shortcut is no typing. Shift and Alt type characters.
constexpr int64_t kShortcutModifiers[] = {55, 54, 59, 62};

bool isNavigation(int64_t keyCode)
{
    // Home … Up arrow, less F4, F2 and F1, which sit among them.
    return keyCode >= 115 && keyCode <= 126 && keyCode != 118 && keyCode != 120 && keyCode != 122;
}

} // namespace

SnippetEngine::SnippetEngine(platform::KeySender& sender, Services services)
    : sender_(sender)
    , services_(std::move(services))
{
}

void SnippetEngine::handleKeyDown(const platform::InputEvent& event)
{
    if (isExpanding_)
        return;
    if (services_.ownWindowHasKeyboard && services_.ownWindowHasKeyboard())
        return;
    if (services_.isSecureInput && services_.isSecureInput()) {
        matcher.reset(); // a keyword never spans into or out of a password
        return;
    }
    for (int64_t held : event.heldKeys)
        if (std::find(std::begin(kShortcutModifiers), std::end(kShortcutModifiers), held)
            != std::end(kShortcutModifiers)) {
            matcher.reset();
            return;
        }
    int64_t key = event.keyCode;
    if (key == kReturn || key == kTab || key == kEscape || key == 117 || isNavigation(key)) {
        matcher.reset();
        return;
    }
    if (key == kBackspace) {
        matcher.backspace();
        return;
    }
    if (event.text.empty())
        return;
    if (auto snippet = matcher.type(event.text))
        expand(*snippet);
}

void SnippetEngine::expand(const Snippet& snippet)
{
    isExpanding_ = true;
    std::string text = services_.render ? services_.render(snippet) : snippet.text;
    size_t deletions = base::graphemeCount(snippet.keyword);
    // The keyword's last key reaches the application first, then our Backspaces, then the paste.
    step_ = base::mainLoop().postAfter(kSettleDelay, [this, text, deletions] {
        if (services_.isSecureInput && services_.isSecureInput()) {
            finish(); // the focus went to a password meanwhile: post nothing
            return;
        }
        for (size_t i = 0; i < deletions; ++i)
            sender_.press(kBackspace, 0, platform::EventMark::ownInput);
        base::mainLoop().post([this, text] {
            step_ = base::mainLoop().postAfter(kSettleDelay, [this, text] {
                std::weak_ptr<bool> alive = alive_;
                if (!services_.paste) {
                    finish();
                    return;
                }
                services_.paste(text, [this, alive] {
                    if (alive.lock())
                        finish();
                });
            });
        });
    });
}

void SnippetEngine::finish()
{
    isExpanding_ = false;
    matcher.reset();
}

} // namespace lexora
