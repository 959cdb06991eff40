#pragma once

#include "core/layout/KeyLayout.h"
#include "core/layout/TypedBuffer.h"
#include "core/layout/TypedKey.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace lexora {

// The switcher's last correction: what it replaced, with what, and where the replacement now
// lies in the typed buffer.
struct LayoutCorrection {
    KeyRange range;
    std::vector<TypedKey> original;
    std::vector<TypedKey> replacement;
    // None when the keys came from several layouts or from no keystrokes.
    std::optional<std::string> sourceLayoutID;
    KeyLayout target;
    bool isAuto = false;
    std::chrono::steady_clock::time_point time;

    std::string originalText() const;
    std::string replacementText() const;
};

} // namespace lexora
