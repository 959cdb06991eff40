/*
 * Takes the first form that yields a text, parsing a document only when no earlier form did, and
 * passes it to RichText::markdown.
 */
#include "core/richtext/RichData.h"

#include "core/richtext/RichText.h"

namespace lexora {

std::optional<std::string> RichData::markdown(const RichTextReader& reader) const
{
    std::optional<AttributedText> text = attributed;
    if (!text && html && html->size() <= kMaxDocumentBytes)
        text = reader.fromHtml(*html);
    // Also tried when the HTML was too large or unreadable.
    if (!text && rtf && rtf->size() <= kMaxDocumentBytes)
        text = reader.fromRtf(*rtf);
    if (!text)
        return std::nullopt;
    return RichText::markdown(*text);
}

} // namespace lexora
