#include "app/textio/KeyboardTap.h"

#include "app/textio/SnippetEngine.h"
#include "kit/diagnostics/Log.h"
#include "platform/events/InputEventSource.h"

namespace lexora {

KeyboardTap::KeyboardTap(SnippetEngine& engine, std::function<platform::InputEventSource*()> source)
    : engine_(engine)
    , source_(std::move(source))
{
}

void KeyboardTap::start() { install(); }

void KeyboardTap::applicationChanged() { engine_.matcher.reset(); }

void KeyboardTap::install()
{
    if (subscription_)
        return;
    platform::InputEventSource* source = source_ ? source_() : nullptr;
    if (!source) {
        orvane::Log::warnOnce(kMissingWarning);
        retry_ = base::mainLoop().postAfter(
            std::chrono::duration_cast<std::chrono::milliseconds>(kRetryInterval),
            [this] { base::mainLoop().post([this] { install(); }); });
        return;
    }
    subscription_ = source->listen([this](const platform::InputEvent& event) { handle(event); });
    retry_.reset();
}

void KeyboardTap::handle(const platform::InputEvent& event)
{
    using Kind = platform::InputEvent::Kind;
    if (event.kind == Kind::buttonDown) {
        engine_.matcher.reset(); // the caret may have moved
        return;
    }
    // Modifier keys alone (Caps Lock among them) type nothing and never reset the buffer.
    constexpr int64_t kFirstModifier = 54, kLastModifier = 63;
    if (event.kind != Kind::keyDown || (event.keyCode >= kFirstModifier && event.keyCode <= kLastModifier))
        return;
    // Our own Backspaces and pastes, and the switcher's retyping, are no typing; keys the
    // switcher held and plays again are.
    if (event.source == platform::InputSource::own
        && (event.mark == platform::EventMark::ownInput || event.mark == platform::EventMark::switcherTyping))
        return;
    engine_.handleKeyDown(event);
}

} // namespace lexora
