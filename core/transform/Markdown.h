#pragma once

#include <string>
#include <string_view>

namespace lexora {

// A small Markdown subset (headings, bullet and numbered lists, paragraphs with line breaks,
// inline code, links, emphasis) as an HTML fragment and as plain text, for pasting AI answers.
// Pure functions; any thread.
namespace Markdown {

std::string html(std::string_view text);
std::string plain(std::string_view text);

} // namespace Markdown
} // namespace lexora
