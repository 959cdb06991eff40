/*
 * Plugs the program's HTML and RTF parsing functions into RichData's Markdown conversion; the
 * adapter has no state, so a temporary one serves each call.
 */
#include "app/textio/RichTextDocuments.h"

#include "app/textio/HtmlReader.h"
#include "app/textio/RtfReader.h"

namespace lexora {

std::optional<AttributedText> RichTextDocuments::fromHtml(const std::string& html) const
{
    return attributedTextFromHtml(html);
}

std::optional<AttributedText> RichTextDocuments::fromRtf(const std::string& rtf) const
{
    return attributedTextFromRtf(rtf);
}

std::optional<std::string> markdown(const RichData& data) { return data.markdown(RichTextDocuments()); }

} // namespace lexora
