#pragma once

#include "base/Geometry.h"
#include "core/richtext/RichData.h"

#include <optional>
#include <string>

namespace lexora {

// What the user was working on when the panel opened.
struct CapturedContext {
    // The selected text; empty when nothing was obtained.
    std::string text;
    // The plain text on the clipboard; empty when concealed.
    std::string clipboard;
    // The clipboard's owner marked it as a secret (a password manager): the panel may paste it,
    // but it is no context for any row.
    bool clipboardConcealed = false;
    // The front application's name; empty when unknown.
    std::string appName;
    std::optional<std::string> bundleID;
    // The selection, the caret or a small focused field, in screen coordinates.
    std::optional<base::Rect> inputAnchor;
    std::optional<bool> isEditable;
    std::optional<RichData> selectionRich;
    // None when concealed.
    std::optional<RichData> clipboardRich;
};

} // namespace lexora
