#pragma once

#include "core/richtext/AttributedText.h"

#include <optional>
#include <string>

namespace lexora {

// Reads the document forms of rich text; the application's reader parses HTML and RTF.
class RichTextReader {
public:
    virtual ~RichTextReader() = default;
    // None when the document cannot be read.
    virtual std::optional<AttributedText> fromHtml(const std::string& html) const = 0;
    virtual std::optional<AttributedText> fromRtf(const std::string& rtf) const = 0;
};

// The rich form of a captured text; any combination of the three may be present.
struct RichData {
    std::optional<std::string> html; // UTF-8 HTML document
    std::optional<std::string> rtf;
    std::optional<AttributedText> attributed;

    // Documents larger than this are taken as plain text: reading them could take seconds.
    static constexpr size_t kMaxDocumentBytes = 1 << 20;

    // The Markdown of the first usable form (attributed, HTML, RTF); none without one or when
    // nothing is formatted.
    std::optional<std::string> markdown(const RichTextReader& reader) const;
};

} // namespace lexora
