#pragma once

#include "platform/accessibility/Accessibility.h"

#include <chrono>
#include <optional>

typedef struct _AtspiAccessible AtspiAccessible;

namespace platform {

// What the panel needs of the focused element before it can be shown, asked in one round trip
// instead of one question after another: its states, its first selection and its caret.
struct AtspiFocusRead {
    bool focused = false;
    bool editable = false;
    // The selection, else the caret as an empty range; none when the element answers neither
    // (it has no text).
    std::optional<TextRange> range;

    // Asked on libatspi's own connection to the element's process; none when it has none.
    static std::optional<AtspiFocusRead> ask(AtspiAccessible* accessible, std::chrono::milliseconds timeout);

    // The screen extents of one range and the text of another, asked together; none when the
    // element has no connection of its own.
    static std::optional<AccessibleElement::BoundsAndText> boundsAndText(AtspiAccessible* accessible,
        TextRange boundsRange, std::chrono::milliseconds boundsTimeout, TextRange textRange,
        std::chrono::milliseconds textTimeout);
};

} // namespace platform
