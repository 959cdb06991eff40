#pragma once

#include <cstdint>
#include <optional>

// The one table between the canonical key positions (A = 0, Space = 49 …) and the keyboard's
// evdev codes; an X key code is the evdev code + 8.
namespace platform::KeyCodes {

inline constexpr uint32_t kXOffset = 8;
// An X key code no keyboard sends (the kernel's reserved key): its release types nothing, yet makes
// the server's keyboard take the keymap of the device it comes from.
inline constexpr uint32_t kNoKey = 8;

std::optional<uint32_t> evdevCode(int64_t keyCode);
std::optional<int64_t> fromEvdev(uint32_t evdev);

inline std::optional<uint32_t> xKeycode(int64_t keyCode)
{
    auto evdev = evdevCode(keyCode);
    return evdev ? std::optional<uint32_t>(*evdev + kXOffset) : std::nullopt;
}
inline std::optional<int64_t> fromXKeycode(uint32_t keycode)
{
    return keycode < kXOffset ? std::nullopt : fromEvdev(keycode - kXOffset);
}

} // namespace platform::KeyCodes
