#pragma once

#include "core/richtext/AttributedText.h"

#include <optional>
#include <string_view>

namespace lexora {

// A small reader of RTF documents as formatted text: bold, italic, strikethrough, sizes,
// monospaced fonts, links and list items. It reads iteratively with a bounded group depth, so
// a hostile document can neither exhaust the stack nor make it allocate beyond its own size.
// None when the text is not RTF or nests deeper than the bound.
std::optional<AttributedText> attributedTextFromRtf(std::string_view rtf);

inline constexpr size_t kMaxRtfGroupDepth = 256;

} // namespace lexora
