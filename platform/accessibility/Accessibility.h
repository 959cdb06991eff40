#pragma once

#include "base/Geometry.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A range of an element's text, in the element's own units.
struct TextRange {
    int64_t location = 0;
    int64_t length = 0;

    bool operator==(const TextRange&) const = default;
};

// The roles the program tells apart; everything else is `other`.
enum class AccessibleRole {
    other,
    text,
    passwordText,
    terminal,
    document,
    label,
    group,
    scrollPane,
    list,
    table,
    tree,
    image,
    window,
    button
};

// A piece of text with its attributes as the accessibility interface names them
// ("family-name", "size", "weight", "style", "strikethrough", …).
struct TextAttributeRun {
    std::string text;
    std::map<std::string, std::string> attributes;

    bool operator==(const TextAttributeRun&) const = default;
};

// One element of another application. Every read is bounded by the time-out the element was
// obtained with; a read that fails or times out gives none.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;

    virtual int32_t processId() = 0;
    virtual std::optional<AccessibleRole> role() = 0;
    // Whether the element takes typed text; a failed read counts as no.
    virtual bool isEditable() = 0;
    virtual std::optional<TextRange> selectedRange() = 0;
    virtual std::optional<std::string> selectedText() = 0;
    virtual std::optional<std::string> text(TextRange range) = 0;
    // Rectangles in the window system's pixels, origin at the top left of the desktop, y down.
    virtual std::optional<base::Rect> bounds(TextRange range) = 0;
    virtual std::optional<base::Rect> frame() = 0;
    virtual std::optional<std::vector<TextAttributeRun>> attributedText(TextRange range) = 0;

    struct BoundsAndText {
        std::optional<base::Rect> bounds;
        std::optional<std::string> text;
    };
    // `bounds(boundsRange)` and `text(textRange)`, asked together where the backend can.
    virtual BoundsAndText boundsAndText(TextRange boundsRange, TextRange textRange)
    {
        return {bounds(boundsRange), text(textRange)};
    }
};

// The accessibility interface of the desktop.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // The element that has the keyboard focus in the active window, its reads bounded by
    // `timeout`; nullptr when accessibility is off, nothing is focused, or the last focused
    // element belongs to another process than the active window's (its text would go to the
    // wrong application).
    virtual std::shared_ptr<AccessibleElement> focusedElement(std::chrono::milliseconds timeout) = 0;
    // The same, its first `selectedRange` read along with it: for a caller that asks for the
    // range at once, never for one that keeps the element while the application changes.
    virtual std::shared_ptr<AccessibleElement> focusedElementWithRange(std::chrono::milliseconds timeout)
    {
        return focusedElement(timeout);
    }
    // The role of the focused element as the focus events told, without a read; none when
    // nothing in the active window is focused.
    virtual std::optional<AccessibleRole> focusedRole() = 0;
};

// The process's backend: AT-SPI once the application installs it, or a test's; before that a
// desktop without accessibility.
Accessibility& accessibility();
void installAccessibility(Accessibility* accessibility);

} // namespace platform
