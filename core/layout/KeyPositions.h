#pragma once

#include <cstdint>

// Named key positions (the canonical codes KeyStroke and the key table use) for the keys the
// engine acts on by meaning rather than by character.
namespace lexora::KeyPositions {

inline constexpr int64_t kReturn = 36;
inline constexpr int64_t kTab = 48;
inline constexpr int64_t kSpace = 49;
inline constexpr int64_t kBackspace = 51;
inline constexpr int64_t kEscape = 53;
// Modifiers, left and right: Command is Ctrl here, Control is Super, Option is Alt.
inline constexpr int64_t kRightCommand = 54;
inline constexpr int64_t kCommand = 55;
inline constexpr int64_t kShift = 56;
inline constexpr int64_t kCapsLock = 57;
inline constexpr int64_t kOption = 58;
inline constexpr int64_t kControl = 59;
inline constexpr int64_t kRightShift = 60;
inline constexpr int64_t kRightOption = 61;
inline constexpr int64_t kRightControl = 62;
inline constexpr int64_t kFn = 63;
inline constexpr int64_t kKeypadEnter = 76;
inline constexpr int64_t kHome = 115;
inline constexpr int64_t kPageUp = 116;
inline constexpr int64_t kForwardDelete = 117;
inline constexpr int64_t kEnd = 119;
inline constexpr int64_t kPageDown = 121;
inline constexpr int64_t kLeftArrow = 123;
inline constexpr int64_t kRightArrow = 124;
inline constexpr int64_t kDownArrow = 125;
inline constexpr int64_t kUpArrow = 126;
// The moves of the caret and the forward delete: a typed word never spans them.
inline constexpr int64_t kEditingKeys[] = {
    kHome, kPageUp, kForwardDelete, kEnd, kPageDown, kLeftArrow, kRightArrow, kDownArrow, kUpArrow};

} // namespace lexora::KeyPositions
