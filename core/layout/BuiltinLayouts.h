#pragma once

#include "core/layout/KeyLayout.h"

#include <vector>

// The engine's five ready-made layouts, keyed by the canonical key positions; each is built on
// first use (thread-safe) and shared for the rest of the process.
namespace lexora::BuiltinLayouts {

const KeyLayout& us();
const KeyLayout& usInternationalPC();
const KeyLayout& russian();
const KeyLayout& russianPC();
const KeyLayout& ukrainian();
// The five, in the order above.
std::vector<KeyLayout> all();

} // namespace lexora::BuiltinLayouts
