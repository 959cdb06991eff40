/*
 * Measures how far the text's ink leaves the font's line and widens the vertical margins by that
 * much, at construction and on each font change.
 */
#include "app/hotkeys/HotkeyLabel.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace lexora {

HotkeyLabel::HotkeyLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    fitInk();
}

void HotkeyLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitInk();
}

void HotkeyLabel::fitInk()
{
    const QFontMetrics metrics(font());
    const QRect ink = metrics.boundingRect(text());
    const int above = std::max(0, -ink.top() - metrics.ascent());
    // QRect::bottom() is the last row inside, hence + 1: ink rows -15 to 3, ascent 12 and descent
    // 3 give 3 above and 1 below, so 3 on both sides.
    const int below = std::max(0, ink.bottom() + 1 - metrics.descent());
    const int extra = std::max(above, below);
    const QMargins margins(0, extra, 0, extra);
    if (contentsMargins() != margins)
        setContentsMargins(margins);
}

} // namespace lexora
