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
inline constexpr int64_t kKeypadEnter = 76;
inline constexpr int64_t kLeftArrow = 123;
inline constexpr int64_t kRightArrow = 124;

} // namespace lexora::KeyPositions
