#include "app/hotkeys/ModifierTaps.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "core/hotkeys/KeyNames.h"
#include "platform/events/InputEventSource.h"

namespace lexora {

ModifierTaps::ModifierTaps(platform::InputEventSource& source, HotkeyCenter& center)
    : center_(center)
    , subscription_(source.listen([this](const platform::InputEvent& event) { handle(event); }))
{
}

void ModifierTaps::handle(const platform::InputEvent& event)
{
    using Kind = platform::InputEvent::Kind;
    auto modifier = event.kind == Kind::buttonDown ? std::nullopt : KeyNames::modifierKey(event.keyCode);
    if (!modifier) {
        // Caps Lock and other keys' releases change nothing; presses and clicks are other input.
        if (event.kind != Kind::keyUp) {
            detector_.otherInput();
            center_.doubleTaps.otherInput();
        }
        return;
    }
    // A remote desktop or an on-screen keyboard types through XTest like any other program: its
    // taps are the user's. Keys the switcher held and plays again are the user's too.
    const bool ours = event.source == platform::InputSource::own && event.mark != platform::EventMark::replay;
    if (ours || event.isRepeat)
        return;
    std::set<ModifierKey> held;
    for (int64_t position : event.heldKeys)
        if (auto key = KeyNames::modifierKey(position))
            held.insert(*key);
    if (auto tapped = detector_.modifiersChanged(*modifier, held, event.seconds()))
        center_.handleTap(*tapped, event.seconds());
}

} // namespace lexora
