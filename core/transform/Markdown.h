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
// Only the inline forms (emphasis, code spans, links) as HTML; every other character stays as
// typed ("#", "-", ">" included) and lines are joined by "\n", for a container that keeps white
// space. Blocks are never interpreted, so a streamed answer renders in time linear in its length.
std::string displayHTML(std::string_view text);

} // namespace Markdown
} // namespace lexora
