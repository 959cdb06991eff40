#pragma once

#include "core/context/CapturedContext.h"

#include <functional>

namespace lexora {

class FocusedText;

// Records, when the panel opens, what the user is working on in the front application.
namespace ContextCapture {

// Fields above this height say nothing about where the caret is.
inline constexpr double kMaxAnchorFieldHeight = 240;

// What is left to read of a capture once the panel shows: reads that need no keyboard focus and
// only take long (a selection's formatting, read run by run). Fills it into the context.
using CaptureRest = std::function<void(CapturedContext&)>;

// The full capture. With `preferCopy` the simulated copy comes first (it brings HTML and RTF),
// else accessibility first and the copy as the fallback. `done` runs on the main thread.
void capture(bool preferCopy, std::function<void(CapturedContext)> done);
// The capture for an opening that asked whether accessibility works already: `done` gets what
// needs the front application to hold the keyboard (the text, the anchor, a copy), and what is
// left, or none.
void captureFirst(
    bool preferCopy, bool accessibilityGranted, std::function<void(CapturedContext, CaptureRest)> done);
// The front application and the clipboard only.
CapturedContext frontmostOnly();
// `frontmostOnly()` plus the input anchor, where no text is needed; for an opening that found
// accessibility working.
CapturedContext anchorOnly();
// The selection, the caret or a small field of an editable element; none otherwise.
std::optional<base::Rect> inputAnchor(const FocusedText& focused, std::optional<bool> isEditable);

} // namespace ContextCapture

} // namespace lexora
