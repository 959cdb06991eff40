#pragma once

#include "app/panel/EmojiGlyphCache.h"
#include "app/panel/EmojiPickerModel.h"

#include <QWidget>
#include <optional>
#include <vector>

namespace lexora {

class EmojiStore;

// The scrolled content of the emoji screen, painted lazily (only the rows in view): the pinned
// section with its header, slots, drop gap or placeholder; the "Все эмодзи" header; the grid of
// the other emoji; the drag ghost. Its own coordinates are the ones the drag rules use, so the
// three frames below do not move when the content scrolls.
class EmojiGridCanvas : public QWidget {
public:
    static constexpr int kColumns = 9;
    static constexpr int kCellWidth = 50;
    static constexpr int kCellHeight = 46;
    static constexpr int kRowPitch = 48;
    static constexpr int kGlyph = 28;
    static constexpr int kGhost = 34;
    static constexpr int kDragStart = 4;

    // One place of the pinned row: an emoji (with its index in the pinned row) or the drop gap.
    struct Slot {
        std::optional<Emoji> emoji;
        int64_t index = -1;
    };
    struct Hit {
        std::string emoji;
        bool pinned = false;
        int64_t index = 0; // the grid index: the pinned row first, then the grid
    };

    EmojiGridCanvas(
        EmojiPickerModel& picker, EmojiStore& store, EmojiGlyphCache& glyphs, QWidget* parent = nullptr);

    void setCommandHeld(bool held);
    // Recomputes the frames from the picker; the owner calls it on every change it hears.
    void relayout();

    static std::vector<Slot> slotsOf(
        const std::vector<Emoji>& pinned, const std::optional<EmojiPickerModel::Drag>& drag);
    std::optional<Hit> emojiAt(QPointF point) const;
    // The drop target for a drag at `point`, by the first rule that matches.
    std::optional<EmojiPickerModel::DropTarget> targetAt(QPointF point) const;
    // The cell of grid index `index`, when it is on this screen.
    std::optional<QRect> cellRect(int64_t index) const;
    QRectF pinnedArea() const { return pinnedArea_.value_or(QRectF()); }
    bool pinnedShown() const { return pinnedShown_; }
    // The section headers, hints and placeholders on display, top to bottom.
    QStringList texts() const;
    const EmojiGlyphCache& glyphs() const { return glyphs_; }

    // The gesture, as the mouse drives it; public so that tests drive it without a pointer.
    void dragTo(QPointF start, QPointF location);
    void endGesture();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF cellIn(const QRectF& area, size_t position) const;
    std::optional<size_t> positionIn(const QRectF& area, QPointF point) const;
    void paintHeader(QPainter& painter, const QRectF& rect, const QString& title, const QString& hint) const;
    void paintCell(QPainter& painter, const QRectF& cell, const Emoji& emoji, int64_t index, bool pinned);
    QString gridHint() const;

    EmojiPickerModel& picker_;
    EmojiStore& store_;
    EmojiGlyphCache& glyphs_;
    bool commandHeld_ = false;

    std::vector<Emoji> pinned_;
    std::vector<Slot> slots_;
    bool pinnedShown_ = false;
    std::optional<QRectF> pinnedArea_;
    std::optional<QRectF> pinnedSlots_;
    std::optional<QRectF> gridArea_;
    QRectF pinnedHeader_;
    std::optional<QRectF> placeholder_;
    QRectF divider_;
    QRectF gridHeader_;
    std::optional<QRectF> emptyText_;
    int height_ = 0;

    std::optional<QPointF> press_;
    bool gesture_ = false;
};

} // namespace lexora
