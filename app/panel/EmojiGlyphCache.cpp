#include "app/panel/EmojiGlyphCache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace lexora {

EmojiGlyphCache::EmojiGlyphCache(qsizetype budgetBytes)
    : budget_(budgetBytes)
{
}

QFont EmojiGlyphCache::font(int pixelSize)
{
    QFont font(QString::fromLatin1(kFamily));
    font.setPixelSize(pixelSize);
    // One font for the whole text: falling back for a joiner or a selector would split a joined
    // sequence ("❤️‍🔥") into glyphs of its parts.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    return font;
}

void EmojiGlyphCache::warmUp()
{
    QImage scratch(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(font(8));
    painter.drawText(QPointF(0, 8), QStringLiteral("😀"));
}

const QImage& EmojiGlyphCache::image(const QString& emoji, int pixelSize, qreal devicePixelRatio)
{
    QString key
        = emoji + QChar(0) + QString::number(pixelSize) + QChar(0) + QString::number(devicePixelRatio);
    if (auto found = index_.find(key); found != index_.end()) {
        order_.splice(order_.begin(), order_, found.value());
        return found.value()->image;
    }
    // A little room around the glyph: colour glyphs reach past their advance.
    int side = int(std::ceil(pixelSize * 1.3 * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(devicePixelRatio, devicePixelRatio);
        painter.setFont(font(pixelSize));
        double logical = side / devicePixelRatio;
        painter.drawText(QRectF(0, 0, logical, logical), Qt::AlignCenter, emoji);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    order_.push_front({key, std::move(image)});
    index_.insert(key, order_.begin());
    bytes_ += order_.front().image.sizeInBytes();
    // The newest entry always stays, even alone over the budget.
    while (bytes_ > budget_ && order_.size() > 1) {
        bytes_ -= order_.back().image.sizeInBytes();
        index_.remove(order_.back().key);
        order_.pop_back();
    }
    return order_.front().image;
}

} // namespace lexora
