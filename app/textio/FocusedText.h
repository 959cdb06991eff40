#pragma once

#include "base/Geometry.h"
#include "core/richtext/AttributedText.h"
#include "platform/accessibility/Accessibility.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace lexora {

// The text element that has the keyboard focus in the front application, read through the
// accessibility interface. Reads only; each is bounded by the time-out the element was taken
// with. Rectangles are in the program's screen coordinates (bottom-left origin, y up). Main
// thread only.
class FocusedText {
public:
    // The panel's reads, and the switcher's conversions.
    static constexpr auto kPanelTimeout = std::chrono::milliseconds(250);
    // The switcher's word replacement and notice placement.
    static constexpr auto kSwitcherTimeout = std::chrono::milliseconds(50);
    // A selection's extents are asked of its first units only: toolkits measure a range one
    // character at a time, and a long selection would hold the application for seconds.
    static constexpr int64_t kMaxBoundsLength = 256;
    // Longer selections are read as plain text: their formatting comes run by run.
    static constexpr int64_t kMaxAttributedLength = 65536;

    // None when accessibility is off, nothing is focused, or the focus is not in the active
    // window.
    static std::optional<FocusedText> current(std::chrono::milliseconds timeout);
    // The same, its selection read along with it: one round trip less for a caller that reads
    // the selection at once and lets go of the element.
    static std::optional<FocusedText> currentWithSelection(std::chrono::milliseconds timeout);

    explicit FocusedText(std::shared_ptr<platform::AccessibleElement> element);

    // True, false, or unknown.
    std::optional<bool> isEditable() const;
    bool isSecure() const;
    std::optional<platform::AccessibleRole> role() const;
    std::optional<platform::TextRange> selectedRange() const;
    std::optional<std::string> selectedText() const;
    // The text of a selected range read before; a reader that needs the range too asks for it once.
    std::optional<std::string> selectedText(std::optional<platform::TextRange> range) const;
    // At most `length` units ending at an empty selection (a caret).
    std::optional<std::string> textBeforeCaret(int64_t length) const;
    // At most `length` units ending where the selection starts.
    std::optional<std::string> textBeforeSelection(int64_t length) const;
    // The selection's start, at most `kMaxBoundsLength` units of it.
    std::optional<base::Rect> selectionBounds() const { return selectionBounds(selectedRange()); }
    std::optional<base::Rect> selectionBounds(std::optional<platform::TextRange> range) const;

    struct Selection {
        std::optional<base::Rect> bounds;
        // None for a password field, whose text is never read.
        std::optional<std::string> text;
    };
    // `selectionBounds(range)` and `selectedText(range)` in one request.
    Selection selection(platform::TextRange range) const;
    // The unit before an empty caret, else the selection's start.
    std::optional<base::Rect> caretBounds() const { return caretBounds(selectedRange()); }
    std::optional<base::Rect> caretBounds(std::optional<platform::TextRange> range) const;
    std::optional<base::Rect> frame() const;
    // The selected range with its formatting; none for a selection over `kMaxAttributedLength`.
    std::optional<AttributedText> attributedSelection() const { return attributedSelection(selectedRange()); }
    std::optional<AttributedText> attributedSelection(std::optional<platform::TextRange> range) const;

private:
    std::optional<base::Rect> bounds(platform::TextRange range) const;
    std::optional<std::string> textBefore(int64_t location, int64_t length) const;

    std::shared_ptr<platform::AccessibleElement> element_;
    // The role is read once: secure checks come before every text read.
    mutable std::optional<std::optional<platform::AccessibleRole>> role_;
};

// A window-system rectangle (pixels, top-left origin) in screen coordinates, when it lies on a
// screen.
std::optional<base::Rect> screenRectFromNative(const base::Rect& native);

// Formatted text from the accessibility interface's attribute runs.
AttributedText attributedTextFromRuns(const std::vector<platform::TextAttributeRun>& runs);

} // namespace lexora
