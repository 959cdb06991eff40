#pragma once

#include "base/Observable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One keyboard input source as the system lists it.
struct KeyboardSource {
    std::string id;
    std::string name;
    std::vector<std::string> languages;
    // An input method without a key map has none.
    bool hasLayoutData = true;

    bool operator==(const KeyboardSource&) const = default;
};

// The system's keyboard input sources: what is enabled, which is current, what their keys type.
// Main thread. The user's list is only read, never changed.
class KeyboardSources {
public:
    virtual ~KeyboardSources() = default;

    // The enabled, selectable sources in the system's order.
    virtual std::vector<KeyboardSource> enabled() = 0;
    // Read live from the system.
    virtual std::optional<std::string> currentSourceID() = 0;
    // A key-down of `keyCode` (a canonical key position) in a listed source, with or without
    // Shift. `deadState` carries a pending dead key between calls (0 to start): a dead key gives
    // nullopt and leaves it non-zero, the next key composes with it. nullopt for no text.
    virtual std::optional<std::string> translate(
        const std::string& id, int64_t keyCode, bool shift, uint32_t& deadState)
        = 0;
    // Asks the system to make the source current, without waiting; false for an unknown id.
    virtual bool requestSelect(const std::string& id) = 0;

    // Told when the system switches the current source, and when its list of sources changes.
    [[nodiscard]] base::Subscription onSelectedChanged(std::function<void()> fn)
    {
        return selected_.subscribe([fn = std::move(fn)] { fn(); });
    }
    [[nodiscard]] base::Subscription onEnabledChanged(std::function<void()> fn)
    {
        return enabled_.subscribe([fn = std::move(fn)] { fn(); });
    }

protected:
    base::Signal<> selected_;
    base::Signal<> enabled_;
};

} // namespace platform
