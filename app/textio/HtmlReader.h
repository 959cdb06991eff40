#pragma once

#include "core/richtext/AttributedText.h"

#include <optional>
#include <string>

namespace lexora {

// An HTML document as formatted text, through Qt's rich-text import: sizes from the fonts,
// monospace by family, list items with their markers written into the text.
std::optional<AttributedText> attributedTextFromHtml(const std::string& html);

} // namespace lexora
