#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QKeyEvent;

namespace lexora {

class PanelEngine;

// One key press as the panel matches it: the key's position (a canonical key code), never the
// character it types, so that a Cyrillic or any other layout does the same; of the modifiers
// only Command (Ctrl) counts.
struct PanelKeyPress {
    int64_t keyCode = 0;
    bool command = false;
    bool operator==(const PanelKeyPress&) const = default;
};

// The panel's own keys, by screen and by whether the actions menu is open.
namespace PanelKeys {

inline constexpr int64_t kReturn = 36;
inline constexpr int64_t kEnter = 76;
inline constexpr int64_t kEscape = 53;
inline constexpr int64_t kLeft = 123;
inline constexpr int64_t kRight = 124;
inline constexpr int64_t kDown = 125;
inline constexpr int64_t kUp = 126;
inline constexpr int64_t kComma = 43;
inline constexpr int64_t kK = 40;
inline constexpr int64_t kP = 35;
inline constexpr int64_t kR = 15;
inline constexpr int64_t kC = 8;

// The digit of a key of the main row, 1 … 9 and 0.
std::optional<int> digit(int64_t keyCode);

// The key press of a Qt key event: the X key code Qt reports as the native scan code through
// the key table; without one (a synthetic event) only the keys that type nothing are known.
std::optional<PanelKeyPress> press(const QKeyEvent& event);
// Whether Command is held after a key event (a press or release of Ctrl itself included).
bool commandHeld(const QKeyEvent& event);

// Acts on one key press; true when the key was the panel's (the event is then swallowed).
// `closeByKey` closes the panel.
bool handle(PanelEngine& model, PanelKeyPress key, const std::function<void()>& closeByKey);

} // namespace PanelKeys
} // namespace lexora
