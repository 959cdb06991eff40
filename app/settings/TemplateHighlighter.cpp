/*
 * Goes through the tokens one by one and gives each match in a block the same format, so the order
 * of the tokens does not affect the result.
 */
#include "app/settings/TemplateHighlighter.h"

namespace lexora {

TemplateHighlighter::TemplateHighlighter(
    QTextDocument* document, QStringList tokens, QTextCharFormat tokenFormat)
    : QSyntaxHighlighter(document)
    , tokens_(std::move(tokens))
    , tokenFormat_(std::move(tokenFormat))
{
}

void TemplateHighlighter::highlightBlock(const QString& text)
{
    for (const QString& token : tokens_) {
        // An empty token would match without advancing, and the loop below would never end.
        if (token.isEmpty())
            continue;
        for (qsizetype at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + token.size()))
            setFormat(int(at), int(token.size()), tokenFormat_);
    }
}

} // namespace lexora
