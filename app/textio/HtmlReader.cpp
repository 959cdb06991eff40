#include "app/textio/HtmlReader.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cmath>

namespace lexora {
namespace {

// Each run holds its own copy of its address: links are kept only while those copies stay
// within this multiple of the document's size, the rest of the text plain.
constexpr size_t kMaxLinkGrowth = 4;

// Qt keeps a heading's size as a step relative to the document's font (<h1> is +3).
double pointSize(const QTextCharFormat& format, double base)
{
    double size = format.fontPointSize() > 0 ? format.fontPointSize() : base;
    if (format.hasProperty(QTextFormat::FontSizeAdjustment)) {
        static constexpr double kScale[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
        int step = std::clamp(format.intProperty(QTextFormat::FontSizeAdjustment), -2, 4);
        size *= kScale[step + 2];
    }
    return size;
}

bool isMonospace(const QTextCharFormat& format)
{
    if (format.fontFixedPitch())
        return true;
    for (const QString& family : format.fontFamilies().toStringList()) {
        QString lower = family.toLower();
        if (lower.contains(u"mono") || lower.contains(u"courier") || lower.contains(u"consolas")
            || lower.contains(u"menlo") || lower == u"fixed")
            return true;
    }
    return false;
}

bool isOrdered(QTextListFormat::Style style)
{
    return style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle
        && style != QTextListFormat::ListSquare && style != QTextListFormat::ListStyleUndefined;
}

} // namespace

std::optional<AttributedText> attributedTextFromHtml(const std::string& html)
{
    QTextDocument document;
    document.setHtml(QString::fromUtf8(html.data(), qsizetype(html.size())));
    double base = document.defaultFont().pointSizeF();
    size_t linkRoom = kMaxLinkGrowth * html.size();
    AttributedText text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text.append(std::u16string_view(u"\n"),
                text.runs.empty() ? AttributedText::Attributes{} : text.runs.back().attributes);
        std::vector<bool> lists;
        if (QTextList* list = block.textList()) {
            QTextListFormat format = list->format();
            int depth = std::clamp(format.indent(), 1, int(AttributedText::kMaxListDepth));
            lists.assign(size_t(depth), isOrdered(format.style()));
            QString marker = isOrdered(format.style()) ? list->itemText(block) : QStringLiteral(u"•");
            AttributedText::Attributes attributes;
            attributes.fontSize = pointSize(block.charFormat(), base);
            attributes.lists = lists;
            text.append(std::u16string_view(u"\t" + marker.toStdU16String() + u"\t"), attributes);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QTextCharFormat format = fragment.charFormat();
            AttributedText::Attributes attributes;
            attributes.fontSize = pointSize(format, base);
            attributes.bold = format.fontWeight() >= QFont::DemiBold;
            attributes.italic = format.fontItalic();
            attributes.monospace = isMonospace(format);
            attributes.strike = format.fontStrikeOut();
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                std::string link = format.anchorHref().toStdString();
                if (link.size() <= linkRoom) {
                    linkRoom -= link.size();
                    attributes.link = std::move(link);
                }
            }
            attributes.lists = lists;
            // Qt marks line breaks inside a paragraph with U+2028, which stays a line end.
            text.append(std::u16string_view(fragment.text().toStdU16String()), attributes);
        }
    }
    return text;
}

} // namespace lexora
