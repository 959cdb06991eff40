/*
 * Lays out and paints the pinned row and the emoji grid, and turns the mouse into picks and drags.
 * relayout copies the pins from the picker and computes frames that painting, hit testing and drop
 * targets share, so it has to run after a change of the picker or they work on old positions.
 * dragTo only writes the drag to the picker; the picture follows with the owner's next relayout. A
 * grid index counts the pinned row first: with 3 pins, index 3 is the first result.
 */
#include "app/panel/EmojiGridCanvas.h"

#include "app/panel/PanelStyle.h"
#include "app/stores/EmojiStore.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace lexora {
namespace {

using PanelStyle::Tone;
using DropTarget = EmojiPickerModel::DropTarget;

constexpr int kPadding = 8;
constexpr int kStackSpacing = 6;
constexpr int kSectionPadding = 4;
constexpr int kPlaceholderHeight = 46;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont headerFont() { return PanelStyle::font(PanelStyle::kCaptionFont, QFont::DemiBold); }
QFont hintFont() { return PanelStyle::font(PanelStyle::kCaption2Font); }
int headerHeight() { return QFontMetrics(headerFont()).height(); }

// Rounds up to whole rows: 9 emoji take 1 row, 10 take 2, none take 0.
int rowsFor(size_t count) { return int((count + EmojiGridCanvas::kColumns - 1) / EmojiGridCanvas::kColumns); }

// Cells are 46 high at a pitch of 48, so the 2 pixels of space after the last row are taken off:
// 10 emoji give 2 * 48 - 2 = 94.
double gridHeight(size_t count)
{
    int rows = rowsFor(count);
    return rows == 0 ? 0 : rows * EmojiGridCanvas::kRowPitch - 2;
}

QPointF toQt(base::Point p) { return {p.x, p.y}; }

} // namespace

EmojiGridCanvas::EmojiGridCanvas(
    EmojiPickerModel& picker, EmojiStore& store, EmojiGlyphCache& glyphs, QWidget* parent)
    : QWidget(parent)
    , picker_(picker)
    , store_(store)
    , glyphs_(glyphs)
{
    setObjectName("emojiGrid");
    // Without tracking, moves arrive only while a button is down, which is all the drag needs.
    setMouseTracking(false);
    // Sets height_ before a layout can ask for sizeHint.
    relayout();
}

void EmojiGridCanvas::setCommandHeld(bool held)
{
    if (held == commandHeld_)
        return;
    commandHeld_ = held;
    update();
}

// Builds the pinned row as it looks during a drag. With A, B, C pinned and B dragged to target 2,
// the result is A (index 0), C (index 2), then the gap: a slot's position and its index differ
// once an emoji has left the row.
std::vector<EmojiGridCanvas::Slot> EmojiGridCanvas::slotsOf(
    const std::vector<Emoji>& pinned, const std::optional<EmojiPickerModel::Drag>& drag)
{
    std::vector<Slot> out;
    for (size_t i = 0; i < pinned.size(); ++i) {
        // A pinned emoji being dragged leaves its row; the others keep their index.
        if (drag && drag->fromPinned && pinned[i].e == drag->emoji)
            continue;
        out.push_back({pinned[i], int64_t(i)});
    }
    if (drag && drag->target && drag->target->kind() == DropTarget::Case::pinned) {
        // The target index is clamped on both sides, so the insert position stays within the row
        // even when the target is out of range for the slots left.
        auto at = std::min<size_t>(size_t(std::max<int64_t>(0, drag->target->index())), out.size());
        out.insert(out.begin() + ptrdiff_t(at), Slot{std::nullopt, -1});
    }
    return out;
}

// Stacks the frames from top to bottom, with y as the running edge. Frames that are not set in a
// pass keep their last value, so readers of the section's headers and divider check pinnedShown_
// first.
void EmojiGridCanvas::relayout()
{
    pinned_ = picker_.pinned();
    const auto& drag = picker_.drag.get();
    slots_ = slotsOf(pinned_, drag);
    // A search hides the section. With nothing pinned it opens only during a drag, to give the
    // first pin a place to land.
    pinnedShown_ = picker_.query->empty() && (!pinned_.empty() || drag.has_value());
    double width = std::max(0, this->width() - 2 * kPadding);
    double y = kPadding;
    placeholder_.reset();
    emptyText_.reset();
    if (pinnedShown_) {
        double top = y;
        y += kSectionPadding;
        pinnedHeader_ = QRectF(kPadding + kSectionPadding, y, width - 2 * kSectionPadding, headerHeight());
        y += headerHeight() + kStackSpacing;
        QRectF inner(kPadding + kSectionPadding, y, width - 2 * kSectionPadding, 0);
        if (slots_.empty()) {
            // The last grid frame stays: a point in it still means the start of the row.
            placeholder_ = QRectF(inner.left(), y, inner.width(), kPlaceholderHeight);
            y += kPlaceholderHeight;
        } else {
            pinnedSlots_ = QRectF(inner.left(), y, inner.width(), gridHeight(slots_.size()));
            y += pinnedSlots_->height();
        }
        y += kSectionPadding;
        pinnedArea_ = QRectF(kPadding, top, width, y - top);
        y += kStackSpacing;
        divider_ = QRectF(kPadding, y + 4, width, 1);
        // The divider block is 9 high: 4 above the line, the line itself, 4 below.
        y += 9 + kStackSpacing;
        gridHeader_ = QRectF(kPadding + kSectionPadding, y, width - 2 * kSectionPadding, headerHeight());
        y += headerHeight() + kStackSpacing;
    }
    gridArea_ = QRectF(kPadding, y, width, gridHeight(picker_.results->size()));
    y += gridArea_->height();
    if (picker_.results->empty()) {
        y += kStackSpacing;
        emptyText_
            = QRectF(kPadding, y, width, QFontMetrics(PanelStyle::font(PanelStyle::kBodyFont)).height() + 16);
        y += emptyText_->height();
    }
    y += kPadding;
    if (height_ != int(std::ceil(y))) {
        // Stored before setMinimumHeight, because a resize comes back here through resizeEvent;
        // the nested call then finds the height unchanged and announces nothing.
        height_ = int(std::ceil(y));
        setMinimumHeight(height_);
        updateGeometry();
    }
    update();
}

QSize EmojiGridCanvas::sizeHint() const { return {kColumns * (kCellWidth + 2) + 2 * kPadding, height_}; }

void EmojiGridCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Spreads the columns over the width and centres the fixed-size cell in its column. In an area 486
// wide a column is 54, so position 10 (row 1, column 1) starts 54 + 2 = 56 from the left and 48
// from the top.
QRectF EmojiGridCanvas::cellIn(const QRectF& area, size_t position) const
{
    double column = area.width() / kColumns;
    size_t row = position / kColumns;
    size_t col = position % kColumns;
    return {area.left() + col * column + (column - kCellWidth) / 2, area.top() + double(row) * kRowPitch,
        double(kCellWidth), double(kCellHeight)};
}

// The inverse of cellIn, but by whole columns and rows: the space around a cell counts as the
// cell. The result is not checked against the number of emoji, so a point after the last one in
// its row gives a position past the end, and callers have to compare.
std::optional<size_t> EmojiGridCanvas::positionIn(const QRectF& area, QPointF point) const
{
    if (!area.contains(point) || area.width() <= 0)
        return std::nullopt;
    // QRectF::contains accepts the right edge, where the division gives 9; the clamp keeps that
    // point in the last column, 8.
    auto column
        = std::min<size_t>(kColumns - 1, size_t((point.x() - area.left()) / (area.width() / kColumns)));
    auto row = size_t((point.y() - area.top()) / kRowPitch);
    return row * kColumns + column;
}

// Looks in pinned_, not in slots_, so it fits the row as it is without a drag. dragTo therefore
// asks only while no drag is set.
std::optional<EmojiGridCanvas::Hit> EmojiGridCanvas::emojiAt(QPointF point) const
{
    if (pinnedSlots_ && pinnedShown_)
        if (auto i = positionIn(*pinnedSlots_, point); i && *i < pinned_.size())
            return Hit{pinned_[*i].e, true, int64_t(*i)};
    if (gridArea_)
        if (auto i = positionIn(*gridArea_, point); i && *i < picker_.results->size())
            return Hit{(*picker_.results)[*i]->e, false, int64_t(pinned_.size() + *i)};
    return std::nullopt;
}

std::optional<EmojiPickerModel::DropTarget> EmojiGridCanvas::targetAt(QPointF point) const
{
    const auto& drag = picker_.drag.get();
    // The last place the emoji can take. With 4 pins, one from the grid can go to index 4, after
    // all of them; a dragged pin has only 3 others beside it, so its last index is 3.
    int64_t last = int64_t(pinned_.size()) - (drag && drag->fromPinned ? 1 : 0);
    last = std::max<int64_t>(0, last);
    if (pinnedShown_ && pinnedSlots_)
        if (auto i = positionIn(*pinnedSlots_, point))
            return DropTarget::pinned(std::min<int64_t>(last, int64_t(*i)));
    // The rest of the section, its header and padding included, means the end of the row.
    if (pinnedShown_ && pinnedArea_ && pinnedArea_->contains(point))
        return DropTarget::pinned(last);
    // Only a pin can be dropped on the grid; an emoji that came from the grid gets no target
    // there.
    if (gridArea_ && gridArea_->contains(point) && drag && drag->fromPinned)
        return DropTarget::unpin();
    return std::nullopt;
}

// Takes a grid index and undoes its offset: with 3 pins, index 5 is position 2 of the grid. An
// index below zero or past the results gives nothing.
std::optional<QRect> EmojiGridCanvas::cellRect(int64_t index) const
{
    auto p = int64_t(pinned_.size());
    if (index < 0)
        return std::nullopt;
    if (index < p && pinnedSlots_)
        return cellIn(*pinnedSlots_, size_t(index)).toAlignedRect();
    if (index >= p && index - p < int64_t(picker_.results->size()) && gridArea_)
        return cellIn(*gridArea_, size_t(index - p)).toAlignedRect();
    return std::nullopt;
}

QString EmojiGridCanvas::gridHint() const
{
    const auto& drag = picker_.drag.get();
    if (drag && drag->fromPinned)
        return drag->target == DropTarget::unpin() ? "отпусти — эмодзи открепится"
                                                   : "перетащи сюда, чтобы открепить";
    return "сначала — те, что ставишь чаще";
}

// Repeats the strings and conditions of paintEvent, so a change to one has to be made in the
// other.
QStringList EmojiGridCanvas::texts() const
{
    QStringList out;
    if (pinnedShown_) {
        out << "Закреплённые"
            << "перетаскивай, чтобы менять порядок; вниз — открепить";
        if (placeholder_)
            out << "Отпусти здесь, чтобы закрепить";
        out << "Все эмодзи" << gridHint();
    }
    if (emptyText_)
        out << "Ничего не найдено";
    return out;
}

void EmojiGridCanvas::paintHeader(
    QPainter& painter, const QRectF& rect, const QString& title, const QString& hint) const
{
    painter.setFont(headerFont());
    painter.setPen(PanelStyle::tone(palette(), Tone::secondary));
    double titleWidth = QFontMetrics(headerFont()).horizontalAdvance(title);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setFont(hintFont());
    painter.setPen(PanelStyle::tone(palette(), Tone::tertiary));
    painter.drawText(rect.adjusted(titleWidth + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, hint);
}

void EmojiGridCanvas::paintCell(
    QPainter& painter, const QRectF& cell, const Emoji& emoji, int64_t index, bool pinned)
{
    const auto& drag = picker_.drag.get();
    painter.save();
    // The cell a drag came from stays in place, faded.
    if (drag && drag->emoji == emoji.e && drag->fromPinned == pinned)
        painter.setOpacity(0.3);
    QPainterPath shape;
    shape.addRoundedRect(cell, 8, 8);
    if (pinned)
        painter.fillPath(shape, PanelStyle::fill(palette(), orvane::SettingsStyle::kSecondaryAlpha * 0.12));
    // The reference points into the cache, where a later image call may evict the entry, so the
    // glyph is drawn before another is asked for.
    const QImage& glyph = glyphs_.image(qs(emoji.e), kGlyph, devicePixelRatioF());
    // The image is sized in device pixels: at ratio 2 a 28-pixel glyph has a side of 73, which is
    // 36.5 logical pixels here.
    QSizeF glyphSize = QSizeF(glyph.size()) / glyph.devicePixelRatio();
    painter.drawImage(
        QRectF(cell.center() - QPointF(glyphSize.width() / 2, glyphSize.height() / 2), glyphSize), glyph);
    if (index == *picker_.selection) {
        painter.setPen(QPen(PanelStyle::accent(palette()), 2));
        painter.drawRoundedRect(cell.adjusted(1, 1, -1, -1), 7, 7);
    }
    // Restored before the badge, so that a faded cell still shows its digit at full opacity.
    painter.restore();
    if (commandHeld_ && index <= 9) {
        // Indexes 0 to 8 show the digits 1 to 9, and index 9 shows 0.
        QString digit = QString::number((index + 1) % 10);
        QRectF badge(cell.right() - 15 + 3, cell.top() - 3, 15, 15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128, 178));
        painter.drawEllipse(badge);
        painter.setPen(Qt::white);
        painter.setFont(PanelStyle::font(10, QFont::DemiBold));
        painter.drawText(badge, Qt::AlignCenter, digit);
    }
}

void EmojiGridCanvas::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF dirty = event->rect();
    const auto& drag = picker_.drag.get();

    if (pinnedShown_) {
        paintHeader(
            painter, pinnedHeader_, "Закреплённые", "перетаскивай, чтобы менять порядок; вниз — открепить");
        if (placeholder_) {
            QPainterPath frame;
            frame.addRoundedRect(placeholder_->adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            QPen dashed(PanelStyle::tone(palette(), Tone::tertiary), 1, Qt::CustomDashLine);
            dashed.setDashPattern({4, 3});
            painter.strokePath(frame, dashed);
            painter.setFont(PanelStyle::font(PanelStyle::kCalloutFont));
            painter.setPen(PanelStyle::tone(palette(), Tone::secondary));
            painter.drawText(*placeholder_, Qt::AlignCenter, "Отпусти здесь, чтобы закрепить");
        } else if (pinnedSlots_) {
            for (size_t i = 0; i < slots_.size(); ++i) {
                QRectF cell = cellIn(*pinnedSlots_, i);
                if (!cell.intersects(dirty))
                    continue;
                if (slots_[i].emoji) {
                    paintCell(painter, cell, *slots_[i].emoji, slots_[i].index, true);
                } else {
                    QPainterPath gap;
                    gap.addRoundedRect(cell.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
                    painter.fillPath(
                        gap, orvane::SettingsStyle::withAlpha(PanelStyle::accent(palette()), 0.12));
                    QPen dashed(orvane::SettingsStyle::withAlpha(PanelStyle::accent(palette()), 0.6), 1.5,
                        Qt::CustomDashLine);
                    // Qt counts dashes in pen widths; dividing by the width of 1.5 gives dashes of
                    // 4 pixels and spaces of 3.
                    dashed.setDashPattern({4 / 1.5, 3 / 1.5});
                    painter.strokePath(gap, dashed);
                }
            }
        }
        painter.fillRect(divider_, PanelStyle::separator(palette()));
        paintHeader(painter, gridHeader_, "Все эмодзи", gridHint());
    }

    if (gridArea_) {
        if (drag && drag->target == DropTarget::unpin()) {
            QPainterPath ground;
            ground.addRoundedRect(*gridArea_, 10, 10);
            painter.fillPath(
                ground, orvane::SettingsStyle::withAlpha(orvane::SettingsStyle::red(palette()), 0.06));
        }
        // Only the rows in the dirty part are drawn.
        const auto& results = picker_.results.get();
        // From here on the dirty part is measured from the top of the grid. A part from 100 to 200
        // covers rows 2 to 4: firstRow is 2 and lastRow, which is exclusive, is 5. A part wholly
        // above the grid gives lastRow 0 and draws nothing.
        double top = std::max(0.0, dirty.top() - gridArea_->top());
        double bottom = dirty.bottom() - gridArea_->top();
        auto firstRow = size_t(std::max(0.0, std::floor(top / kRowPitch)));
        auto lastRow = bottom < 0 ? 0 : size_t(std::floor(bottom / kRowPitch)) + 1;
        auto p = int64_t(pinned_.size());
        for (size_t i = firstRow * kColumns; i < std::min(results.size(), lastRow * kColumns); ++i)
            paintCell(painter, cellIn(*gridArea_, i), *results[i], p + int64_t(i), false);
    }
    if (emptyText_) {
        painter.setFont(PanelStyle::font(PanelStyle::kBodyFont));
        painter.setPen(PanelStyle::tone(palette(), Tone::secondary));
        painter.drawText(*emptyText_, Qt::AlignCenter, "Ничего не найдено");
    }

    // Drawn last so that the ghost lies over both sections, centred on the pointer.
    if (drag) {
        const QImage& ghost = glyphs_.image(qs(drag->emoji), kGhost, devicePixelRatioF());
        QSizeF size = QSizeF(ghost.size()) / ghost.devicePixelRatio();
        QRectF at(toQt(drag->location) - QPointF(size.width() / 2, size.height() / 2), size);
        PanelStyle::paintShadow(painter, at.adjusted(10, 10, -10, -10), 8, 6, 3, 0.25);
        painter.drawImage(at, ghost);
    }
}

// Both points are in canvas coordinates. The emoji is taken from where the press began, since the
// pointer may have left that cell by the time the threshold is passed.
void EmojiGridCanvas::dragTo(QPointF start, QPointF location)
{
    if (!picker_.query->empty())
        return;
    auto drag = picker_.drag.get();
    if (!drag) {
        auto hit = emojiAt(start);
        if (!hit)
            return;
        drag = EmojiPickerModel::Drag{hit->emoji, hit->pinned, {location.x(), location.y()}, std::nullopt};
        // Published without a target first: a subscriber that lays out on it, as EmojiGridView
        // does, can open the pinned section before targetAt reads the frames.
        picker_.drag.set(*drag);
    }
    drag->location = {location.x(), location.y()};
    drag->target = targetAt(location);
    picker_.drag.set(*drag);
}

void EmojiGridCanvas::endGesture() { picker_.endDrag(); }

void EmojiGridCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    press_ = event->position();
    gesture_ = false;
}

void EmojiGridCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (!press_ || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance is the sum of both axes, so a move of 2 and 2 already starts the gesture. Once
    // started it stays one, even if the pointer returns to the press point.
    if (!gesture_ && (event->position() - *press_).manhattanLength() < kDragStart)
        return;
    gesture_ = true;
    dragTo(*press_, event->position());
}

void EmojiGridCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !press_)
        return;
    QPointF press = *std::exchange(press_, std::nullopt);
    // During a search dragTo starts no drag, but a move past the threshold still ends here, so it
    // does not pick an emoji.
    if (std::exchange(gesture_, false)) {
        endGesture();
        return;
    }
    // A click picks the emoji at once.
    if (auto hit = emojiAt(press)) {
        // insertSelected takes no argument, so the selection has to be on the clicked cell first.
        picker_.selection.set(hit->index);
        picker_.insertSelected();
    }
}

void EmojiGridCanvas::contextMenuEvent(QContextMenuEvent* event)
{
    auto hit = emojiAt(event->pos());
    if (!hit)
        return;
    // An emoji hit in the grid may be in the store as well, and then the menu offers to unpin it.
    bool pinned = hit->pinned || store_.stored(hit->emoji).has_value();
    QMenu menu(this);
    std::string emoji = hit->emoji;
    menu.addAction(pinned ? "Открепить" : "Закрепить", this, [this, emoji] { picker_.togglePin(emoji); });
    menu.exec(event->globalPos());
}

bool EmojiGridCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        auto hit = emojiAt(help->pos());
        if (!hit) {
            // Removes a tip left over from another cell.
            QToolTip::hideText();
            return true;
        }
        QString tip = qs(hit->emoji);
        // Without a Russian name the tip is the emoji itself.
        if (std::optional<Emoji> shown = picker_.entry(hit->index); shown && !shown->ru.empty())
            tip = qs(shown->ru);
        QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace lexora
