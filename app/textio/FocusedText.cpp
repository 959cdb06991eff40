#include "app/textio/FocusedText.h"

#include "base/Text.h"
#include "platform/qt/Screens.h"

#include <QScreen>

#include <algorithm>

namespace lexora {

using platform::AccessibleRole;
using platform::TextRange;

std::optional<FocusedText> FocusedText::current(std::chrono::milliseconds timeout)
{
    auto element = platform::accessibility().focusedElement(timeout);
    if (!element)
        return std::nullopt;
    return FocusedText(std::move(element));
}

std::optional<FocusedText> FocusedText::currentWithSelection(std::chrono::milliseconds timeout)
{
    auto element = platform::accessibility().focusedElementWithRange(timeout);
    if (!element)
        return std::nullopt;
    return FocusedText(std::move(element));
}

FocusedText::FocusedText(std::shared_ptr<platform::AccessibleElement> element)
    : element_(std::move(element))
{
}

std::optional<bool> FocusedText::isEditable() const
{
    if (element_->isEditable())
        return true;
    auto role = this->role();
    if (!role)
        return std::nullopt;
    // Roles that never take text; an unknown role of a field whose state is unreadable stays
    // unknown, never false.
    static const AccessibleRole kNonText[] = {AccessibleRole::document, AccessibleRole::label,
        AccessibleRole::group, AccessibleRole::scrollPane, AccessibleRole::list, AccessibleRole::table,
        AccessibleRole::tree, AccessibleRole::image, AccessibleRole::window, AccessibleRole::button};
    if (std::find(std::begin(kNonText), std::end(kNonText), *role) != std::end(kNonText))
        return false;
    return std::nullopt;
}

bool FocusedText::isSecure() const { return role() == AccessibleRole::passwordText; }

std::optional<AccessibleRole> FocusedText::role() const
{
    if (!role_)
        role_ = element_->role();
    return *role_;
}

std::optional<TextRange> FocusedText::selectedRange() const { return element_->selectedRange(); }

std::optional<std::string> FocusedText::selectedText() const
{
    // A password field's content is never read.
    if (isSecure())
        return std::nullopt;
    return element_->selectedText();
}

std::optional<std::string> FocusedText::selectedText(std::optional<TextRange> range) const
{
    if (!range || range->location < 0 || range->length < 0 || isSecure())
        return std::nullopt;
    if (range->length == 0)
        return std::string();
    return element_->text(*range);
}

std::optional<std::string> FocusedText::textBefore(int64_t location, int64_t length) const
{
    if (location < 0 || length < 0 || isSecure())
        return std::nullopt;
    int64_t start = std::max<int64_t>(location - length, 0);
    return element_->text({start, location - start});
}

std::optional<std::string> FocusedText::textBeforeCaret(int64_t length) const
{
    auto range = selectedRange();
    if (!range || range->length != 0)
        return std::nullopt;
    return textBefore(range->location, length);
}

std::optional<std::string> FocusedText::textBeforeSelection(int64_t length) const
{
    auto range = selectedRange();
    if (!range)
        return std::nullopt;
    return textBefore(range->location, length);
}

namespace {

std::optional<base::Rect> onScreen(std::optional<base::Rect> native)
{
    if (!native || native->width < 0 || native->height <= 0)
        return std::nullopt;
    return screenRectFromNative(*native);
}

TextRange measured(TextRange selection)
{
    return {selection.location, std::min(selection.length, FocusedText::kMaxBoundsLength)};
}

} // namespace

std::optional<base::Rect> FocusedText::bounds(TextRange range) const { return onScreen(element_->bounds(range)); }

std::optional<base::Rect> FocusedText::selectionBounds(std::optional<TextRange> range) const
{
    if (!range)
        return std::nullopt;
    return bounds(measured(*range));
}

FocusedText::Selection FocusedText::selection(TextRange range) const
{
    if (range.location < 0 || range.length <= 0 || isSecure())
        return {selectionBounds(range), selectedText(range)};
    auto both = element_->boundsAndText(measured(range), range);
    return {onScreen(both.bounds), std::move(both.text)};
}

std::optional<base::Rect> FocusedText::caretBounds(std::optional<TextRange> range) const
{
    if (!range)
        return std::nullopt;
    if (range->length == 0 && range->location > 0)
        return bounds({range->location - 1, 1});
    return bounds({range->location, std::min(range->length, kMaxBoundsLength)});
}

std::optional<base::Rect> FocusedText::frame() const
{
    auto native = element_->frame();
    if (!native || native->height <= 0)
        return std::nullopt;
    return screenRectFromNative(*native);
}

std::optional<AttributedText> FocusedText::attributedSelection(std::optional<TextRange> range) const
{
    if (!range || range->length > kMaxAttributedLength || isSecure())
        return std::nullopt;
    auto runs = element_->attributedText(*range);
    if (!runs)
        return std::nullopt;
    return attributedTextFromRuns(*runs);
}

std::optional<base::Rect> screenRectFromNative(const base::Rect& native)
{
    auto screens = platform::screens();
    if (screens.empty())
        return std::nullopt;
    // Device pixels first, then the flip against the primary screen.
    QRect primary = screens.front().screen->geometry();
    base::Rect qt = platform::fromNativeRect(native);
    base::Rect flipped{
        qt.x - primary.x(), primary.y() + primary.height() - qt.y - qt.height, qt.width, qt.height};
    for (const auto& screen : screens) {
        const base::Rect& f = screen.frame;
        // A zero-width caret still lies on a screen.
        bool intersects
            = flipped.x <= f.maxX() && flipped.maxX() >= f.x && flipped.y < f.maxY() && flipped.maxY() > f.y;
        if (intersects)
            return flipped;
    }
    return std::nullopt;
}

AttributedText attributedTextFromRuns(const std::vector<platform::TextAttributeRun>& runs)
{
    AttributedText text;
    for (const auto& run : runs) {
        AttributedText::Attributes attributes;
        auto value = [&](const char* key) -> std::string {
            auto it = run.attributes.find(key);
            return it == run.attributes.end() ? std::string() : it->second;
        };
        if (auto size = base::parseDouble(value("size")))
            attributes.fontSize = *size;
        FontTraits traits = fontTraitsFromName(value("family-name"));
        auto weight = base::parseInt(value("weight"));
        attributes.bold = traits.bold || (weight && *weight >= 600) || value("weight") == "bold";
        attributes.italic = traits.italic || value("style") == "italic" || value("style") == "oblique";
        attributes.monospace = traits.monospace;
        std::string strike = value("strikethrough");
        attributes.strike = !strike.empty() && strike != "false" && strike != "none";
        text.append(std::string_view(run.text), attributes);
    }
    return text;
}

} // namespace lexora
