#pragma once

#include "core/actions/ResultMode.h"

#include <optional>

namespace lexora {

// Whether a finished AI answer is pasted into the front application without asking.
namespace AutoPastePolicy {

// replace: always; preview, copy: never; auto: only over a selection in a field known to be
// editable (nullopt: not known) when the text did not come from the clipboard.
bool shouldPaste(ResultMode mode, bool hasSelection, bool fromClipboard, std::optional<bool> isEditable);

} // namespace AutoPastePolicy
} // namespace lexora
