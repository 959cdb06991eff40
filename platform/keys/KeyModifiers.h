#pragma once

#include <cstdint>

namespace platform {

// The modifier bits of a key combination as the model stores them; on a Linux keyboard Command
// is Ctrl, Option is Alt and Control is Super.
namespace KeyModifiers {
inline constexpr uint32_t command = 1;
inline constexpr uint32_t option = 2;
inline constexpr uint32_t control = 4;
inline constexpr uint32_t shift = 8;
} // namespace KeyModifiers

} // namespace platform
