/*
 * Keeps the full text apart from the text QLabel shows, and breaks it into lines again when the
 * text or the width changes. The same static function serves heightForWidth and relayout, so the
 * height asked of the layout fits the lines drawn.
 */
#include "app/panel/ElidedLabel.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace lexora {

ElidedLabel::ElidedLabel(int maxLines, QWidget* parent)
    : QLabel(parent)
    , maxLines_(maxLines)
{
    setTextFormat(Qt::PlainText);
    // The shown text already carries its line breaks; wrapping by QLabel could add lines beyond
    // maxLines_.
    setWordWrap(false);
    // Ignored lets a layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    full_ = text;
    setToolTip(QString());
    relayout();
    updateGeometry();
}

QStringList ElidedLabel::lines(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList out;
    if (width <= 0 || text.isEmpty())
        return out;
    QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (out.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (out.size() == maxLines - 1) {
            // The last line holds the rest of the text, cut to the width.
            out.push_back(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        out.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

int ElidedLabel::heightForWidth(int width) const
{
    // Empty text still takes the height of one line.
    auto count = std::max<qsizetype>(1, lines(full_, font(), width, maxLines_).size());
    return int(count) * QFontMetrics(font()).lineSpacing();
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).lineSpacing()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void ElidedLabel::relayout()
{
    QString shown = lines(full_, font(), width(), maxLines_).join('\n');
    // QLabel::setText can trigger a new layout, so an unchanged result is not set again.
    if (shown != text())
        setText(shown);
}

} // namespace lexora
