#pragma once

#include "core/richtext/RichData.h"

namespace lexora {

// Reads the clipboard's HTML through Qt's rich-text import and RTF with the program's own
// reader. Main thread (Qt's text documents).
class RichTextDocuments final : public RichTextReader {
public:
    std::optional<AttributedText> fromHtml(const std::string& html) const override;
    std::optional<AttributedText> fromRtf(const std::string& rtf) const override;
};

// `data.markdown()` with these readers.
std::optional<std::string> markdown(const RichData& data);

} // namespace lexora
