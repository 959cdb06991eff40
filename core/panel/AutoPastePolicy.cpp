/*
 * Maps the result mode to a yes or no on pasting; just auto_ weighs the other arguments, and it
 * takes an unknown isEditable as not editable.
 */
#include "core/panel/AutoPastePolicy.h"

namespace lexora::AutoPastePolicy {

bool shouldPaste(ResultMode mode, bool hasSelection, bool fromClipboard, std::optional<bool> isEditable)
{
    switch (mode) {
    case ResultMode::auto_:
        return hasSelection && isEditable.value_or(false) && !fromClipboard;
    case ResultMode::replace:
        return true;
    case ResultMode::preview:
    case ResultMode::copy:
        return false;
    }
    return false;
}

} // namespace lexora::AutoPastePolicy
