#pragma once

#include <cstdint>
#include <string>

namespace lexora {

// The modifiers of a key combination, stored as the bare integer. Bits beyond the four are
// kept but never shown.
struct HotkeyModifiers {
    int64_t rawValue = 0;

    static constexpr int64_t command = 1; // Ctrl
    static constexpr int64_t option = 2; // Alt
    static constexpr int64_t control = 4; // Super
    static constexpr int64_t shift = 8;

    bool contains(int64_t member) const { return (rawValue & member) == member; }
    bool operator==(const HotkeyModifiers&) const = default;

    // The Linux names of the members present, "+"-joined in the order Ctrl, Alt, Shift, Super;
    // empty for none.
    std::string symbols() const;
};

} // namespace lexora
