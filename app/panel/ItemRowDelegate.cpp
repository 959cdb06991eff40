/*
 * Measures and paints list rows from the model's roles. A section title has no row of its own: the
 * cell of the row it stands above grows to hold it, and rowRect() cuts it off again for the
 * selection ground and the contents. sizeHint() and rowRect() share titleHeight() and rowHeight(),
 * so the measured cell matches what is drawn. The trailing hint and pin are placed first, from the
 * right edge inwards, and the text gets the width that remains.
 */
#include "app/panel/ItemRowDelegate.h"

#include "app/panel/KeyCap.h"
#include "app/panel/PanelListModel.h"
#include "app/panel/PanelStyle.h"
#include "kit/settings_ui/SettingsIcon.h"
#include "kit/system/SymbolRegistry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace lexora {
namespace {

using Role = PanelListModel::Role;
using PanelStyle::Tone;

constexpr int kPaddingH = 8;
constexpr int kPaddingV = 5;
constexpr int kSpacing = 10;

QFont titleFont() { return PanelStyle::font(PanelStyle::kBodyFont); }
QFont captionFont() { return PanelStyle::font(PanelStyle::kCaptionFont); }
QFont sectionFont() { return PanelStyle::font(PanelStyle::kCaptionFont, QFont::Medium); }

int rowHeight(bool twoLines)
{
    // The text is as tall as its lines plus 1 between them, but never counts for less than the
    // tile: text 17 high gives 2 * 5 + 22 = 32, while 17 + 1 + 14 gives 2 * 5 + 32 = 42.
    int text = QFontMetrics(titleFont()).height();
    if (twoLines)
        text += 1 + QFontMetrics(captionFont()).height();
    return 2 * kPaddingV + std::max(ItemRowDelegate::kTile, text);
}

// Above the first row's title 6, above later titles 10, below each 2.
int titleHeight(const QModelIndex& index)
{
    if (index.data(Role::SectionTitleRole).toString().isEmpty())
        return 0;
    return (index.data(Role::FirstTitleRole).toBool() ? 6 : 10) + QFontMetrics(sectionFont()).height() + 2;
}

// The second line is one line: a clipboard's line breaks show as spaces.
QString oneLine(QString text)
{
    // The pair is replaced first, so that a CRLF becomes one space and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar breakChar :
        {QChar('\n'), QChar('\r'), QChar('\v'), QChar('\f'), QChar(0x85), QChar(0x2028), QChar(0x2029)})
        text.replace(breakChar, QLatin1Char(' '));
    return text;
}

} // namespace

QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    bool twoLines = !index.data(Role::SecondLineRole).toString().isEmpty();
    // The gap is counted in the cell but not in rowRect(), so it stays blank below the row.
    return {0, titleHeight(index) + rowHeight(twoLines) + kRowGap};
}

QRect ItemRowDelegate::rowRect(const QRect& cell, const QModelIndex& index)
{
    bool twoLines = !index.data(Role::SecondLineRole).toString().isEmpty();
    return {cell.left(), cell.top() + titleHeight(index), cell.width(), rowHeight(twoLines)};
}

void ItemRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPalette& palette = option.palette;
    // The view goes on to paint other rows with this painter, so the font, pen, opacity and render
    // hint set here must not outlast the call.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect cell = option.rect;

    if (QString title = index.data(Role::SectionTitleRole).toString(); !title.isEmpty()) {
        // These offsets repeat the ones in titleHeight() and have to change with them, or the
        // title would no longer fit the space kept for it.
        int top = index.data(Role::FirstTitleRole).toBool() ? 6 : 10;
        QFont font = sectionFont();
        painter->setFont(font);
        painter->setPen(PanelStyle::tone(palette, Tone::tertiary));
        painter->drawText(
            QRect(cell.left() + 14, cell.top() + top, cell.width() - 28, QFontMetrics(font).height()),
            Qt::AlignLeft | Qt::AlignVCenter, title);
    }

    QRect row = rowRect(cell, index);
    bool selected = index.data(Role::SelectedRole).toBool();
    if (selected) {
        QPainterPath ground;
        ground.addRoundedRect(row, 8, 8);
        painter->fillPath(ground, PanelStyle::fill(palette, 0.09));
    }
    // Set after the selection ground and the section title, which therefore keep full strength
    // when the row is dimmed.
    painter->setOpacity(index.data(Role::DimmedRole).toBool() ? 0.5 : 1.0);

    QRect content = row.adjusted(kPaddingH, kPaddingV, -kPaddingH, -kPaddingV);
    // center() rounds down to a whole pixel and the half makes up for it: content from 5 to 28 has
    // its center at 16, and the tile spans 5.5 to 27.5.
    QRectF tile(content.left(), content.center().y() - kTile / 2.0 + 0.5, kTile, kTile);
    orvane::IconTile::paint(*painter, tile, index.data(Role::SymbolRole).toString().toStdString(),
        index.data(Role::TintRole).value<QColor>(), orvane::SettingsIcon::kCorner,
        orvane::SettingsIcon::kSymbol);

    // The trailing end: the hint, and the pin mark before it.
    int right = content.right() + 1;
    QString hint = index.data(Role::HintRole).toString();
    if (selected) {
        QSize cap = KeyCap::sizeFor(hint);
        right -= cap.width();
        KeyCap::paint(
            *painter, QPointF(right, content.center().y() - cap.height() / 2.0 + 0.5), hint, palette);
    } else if (!hint.isEmpty()) {
        QFont font = captionFont();
        int width = QFontMetrics(font).horizontalAdvance(hint);
        right -= width;
        painter->setFont(font);
        painter->setPen(PanelStyle::tone(palette, Tone::tertiary));
        painter->drawText(QRect(right, content.top(), width, content.height()), Qt::AlignVCenter, hint);
    }
    if (index.data(Role::PinnedRole).toBool()) {
        constexpr int kPin = 11;
        right -= kSpacing + kPin;
        painter->drawPixmap(right, content.center().y() - kPin / 2,
            orvane::SymbolRegistry::pixmap("pin.fill", kPin, PanelStyle::tone(palette, Tone::tertiary),
                painter->device()->devicePixelRatioF()));
    }

    int textLeft = content.left() + kTile + kSpacing;
    // In an unselected row 300 wide, starting at 0, with a hint 30 wide and a pin, right goes 292,
    // 262, 241; the text starts at 40 and gets 241 - 10 - 40 = 191. The bound of 0 covers a row
    // too narrow for its trailing end.
    int textWidth = std::max(0, right - kSpacing - textLeft);
    QFontMetrics titleMetrics(titleFont());
    QString second = oneLine(index.data(Role::SecondLineRole).toString());
    int textHeight
        = titleMetrics.height() + (second.isEmpty() ? 0 : 1 + QFontMetrics(captionFont()).height());
    int y = content.center().y() - textHeight / 2 + 1;
    painter->setFont(titleFont());
    painter->setPen(PanelStyle::tone(palette, Tone::primary));
    painter->drawText(QRect(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth));
    if (!second.isEmpty()) {
        QFontMetrics captionMetrics(captionFont());
        painter->setFont(captionFont());
        painter->setPen(PanelStyle::tone(palette, Tone::secondary));
        painter->drawText(QRect(textLeft, y + titleMetrics.height() + 1, textWidth, captionMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(second, Qt::ElideRight, textWidth));
    }
    painter->restore();
}

} // namespace lexora
