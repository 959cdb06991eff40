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
// The third level of a key (right Alt on the layouts that have one); typing only.
inline constexpr uint32_t altGraph = 16;
} // namespace KeyModifiers

} // namespace platform
