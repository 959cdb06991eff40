#pragma once

#include "core/richtext/AttributedText.h"

#include <optional>
#include <string>

namespace lexora {

// Formatted text as Markdown: one heading level for clearly larger lines, bullet and numbered
// list items with nesting, bold, italic, strikethrough, inline code and links.
namespace RichText {

// The Markdown of `text`; none when it is empty, nothing in it is formatted, or the Markdown
// would outgrow the text many times over, so that the caller keeps the plain text. Markdown
// characters in the text are copied unescaped.
std::optional<std::string> markdown(const AttributedText& text);

// The body size: the size covering the most text, 12 when no run names one.
double dominantFontSize(const AttributedText& text);

// The marker of a numbered item from the marker text the list wrote ("3)" gives "3.").
std::string orderedMarker(std::u16string_view marker);

} // namespace RichText

} // namespace lexora
