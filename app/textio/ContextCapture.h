#pragma once

#include "core/context/CapturedContext.h"

#include <functional>

namespace lexora {

class FocusedText;

// Records, when the panel opens, what the user is working on in the front application.
namespace ContextCapture {

// Fields above this height say nothing about where the caret is.
inline constexpr double kMaxAnchorFieldHeight = 240;

// The full capture. With `preferCopy` the simulated copy comes first (it brings HTML and RTF),
// else accessibility first and the copy as the fallback. `done` runs on the main thread.
void capture(bool preferCopy, std::function<void(CapturedContext)> done);
// The front application and the clipboard only.
CapturedContext frontmostOnly();
// `frontmostOnly()` plus the input anchor, where no text is needed.
CapturedContext anchorOnly();
// The selection, the caret or a small field of an editable element; none otherwise.
std::optional<base::Rect> inputAnchor(const FocusedText& focused, std::optional<bool> isEditable);

} // namespace ContextCapture

} // namespace lexora
