#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lexora {

// The emphasis of Markdown text ("***", "**", "__", "~~", "*", "_"), rule after rule as the
// Markdown renderer applies them, in time linear in the text: each rule walks the text once and
// finds each closing marker once, so unclosed markers cost nothing extra.
class MarkdownEmphasis {
public:
    // `text` is already escaped for HTML. Emphasised spans become <b>, <i> and <s> elements; where
    // spans of two rules cross, the inner element closes and opens again, so the result nests.
    std::string html(std::string_view text);
    // The markers of emphasised spans removed.
    std::string plain(std::string_view text);

    // The positions looked at so far, over all calls.
    size_t steps() const { return steps_; }

private:
    size_t steps_ = 0;
};

} // namespace lexora
