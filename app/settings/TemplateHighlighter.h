#pragma once

#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace lexora {

// Marks every occurrence of each offered variable token ("{Дата}"), case-sensitive and never
// overlapping for one token. Tokens hold no line breaks, so each block is highlighted alone and
// an edit re-highlights only the blocks it touched.
class TemplateHighlighter : public QSyntaxHighlighter {
public:
    TemplateHighlighter(QTextDocument* document, QStringList tokens, QTextCharFormat tokenFormat);

    const QStringList& tokens() const { return tokens_; }

protected:
    void highlightBlock(const QString& text) override;

private:
    QStringList tokens_;
    QTextCharFormat tokenFormat_;
};

} // namespace lexora
