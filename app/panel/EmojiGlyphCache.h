#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <list>

namespace lexora {

// Emoji drawn once into images and kept, most recently used first, up to a byte budget, so that
// scrolling the grid paints images instead of shaping colour glyphs again. Main thread.
class EmojiGlyphCache {
public:
    static constexpr qsizetype kDefaultBudget = 8 * 1024 * 1024;
    static constexpr const char* kFamily = "Noto Color Emoji";

    explicit EmojiGlyphCache(qsizetype budgetBytes = kDefaultBudget);

    // The emoji font set explicitly and alone: left to fallback, Qt may pick a monochrome outline
    // font, or shape a joined sequence as its parts.
    static QFont font(int pixelSize);
    // Loads the font by drawing one glyph; the launch warm-up calls it off the panel's path.
    static void warmUp();

    // The emoji at `pixelSize` (logical pixels) for `devicePixelRatio`, transparent around it.
    const QImage& image(const QString& emoji, int pixelSize, qreal devicePixelRatio);

    qsizetype bytes() const { return bytes_; }
    qsizetype count() const { return qsizetype(order_.size()); }
    qsizetype budget() const { return budget_; }

private:
    struct Entry {
        QString key;
        QImage image;
    };

    qsizetype budget_;
    qsizetype bytes_ = 0;
    std::list<Entry> order_;
    QHash<QString, std::list<Entry>::iterator> index_;
};

} // namespace lexora
