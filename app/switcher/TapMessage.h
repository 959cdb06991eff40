#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace lexora {

// A key-down as the switcher's engine receives it. `modifiers` are `KeyModifiers` bits of the
// modifier keys held with it.
struct TapKey {
    int64_t keyCode = -1;
    uint32_t modifiers = 0;
    bool capsLock = false;
    std::string text;
    bool isReplay = false; // one of our replays of a held key
    bool isHardware = false; // neither ours nor a replay
    bool awaitsDecision = false; // a Space the gate counted as a pending decision

    bool operator==(const TapKey&) const = default;
};

// What the switcher's gate tells the engine, in the order the gate sent it.
class TapMessage {
public:
    enum class Case { key, mouseDown, otherLexoraInput, undo, releaseHeld, timeout, replaysLost };

    static TapMessage key(TapKey key) { return TapMessage(Case::key, std::move(key)); }
    static TapMessage mouseDown() { return TapMessage(Case::mouseDown); }
    static TapMessage otherLexoraInput() { return TapMessage(Case::otherLexoraInput); }
    // `reachedApplication`: the Backspace was not kept from the application, which erased a
    // character of the fix already.
    static TapMessage undo(bool reachedApplication = false)
    {
        TapMessage message(Case::undo);
        message.reachedApplication_ = reachedApplication;
        return message;
    }
    static TapMessage releaseHeld() { return TapMessage(Case::releaseHeld); }
    static TapMessage timeout() { return TapMessage(Case::timeout); }
    static TapMessage replaysLost() { return TapMessage(Case::replaysLost); }

    Case kind() const { return kind_; }
    // The key of a `key` message.
    const TapKey& tapKey() const { return key_; }
    bool reachedApplication() const { return reachedApplication_; }

    bool operator==(const TapMessage&) const = default;

private:
    explicit TapMessage(Case kind, TapKey key = {})
        : kind_(kind)
        , key_(std::move(key))
    {
    }
    Case kind_;
    TapKey key_;
    bool reachedApplication_ = false;
};

} // namespace lexora
