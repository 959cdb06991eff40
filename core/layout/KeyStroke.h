#pragma once

#include "base/JsonFwd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace lexora {

// One key press: the key's position (virtual key code, independent of the layout) and the
// state of Shift and Caps Lock.
struct KeyStroke {
    uint16_t keyCode = 0;
    bool shift = false;
    bool capsLock = false;

    bool operator==(const KeyStroke&) const = default;

    base::Json toJson() const;
    // All three keys are required; nullopt otherwise.
    static std::optional<KeyStroke> fromJson(const base::Json& value);
};

} // namespace lexora

template <> struct std::hash<lexora::KeyStroke> {
    size_t operator()(const lexora::KeyStroke& s) const noexcept
    {
        return (static_cast<size_t>(s.keyCode) << 2) | (s.shift ? 2u : 0u) | (s.capsLock ? 1u : 0u);
    }
};
