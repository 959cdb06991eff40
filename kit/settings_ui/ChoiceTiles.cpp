/*
 * Shows a row of captioned preview tiles and marks the selected one. A click goes through
 * ChoiceTiles to the onSelect callback with the tile's index and does not itself move the
 * selection; that takes a call to setSelected, which passes the state on to the tiles. A tile
 * paints its ground, border, caption and focus ring itself and places the preview as a child
 * widget on the ground.
 */
#include "kit/settings_ui/ChoiceTiles.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

using namespace SettingsStyle;

namespace {

// Room below the caption for the focus ring around it.
constexpr int kRingRoom = 3;

} // namespace

ChoiceTile::ChoiceTile(const QString& title, QWidget* preview, QWidget* parent)
    : QAbstractButton(parent)
    , preview_(preview)
{
    setText(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    if (preview_) {
        // The tile becomes the preview's parent and so deletes it; with a null preview just the
        // painted ground shows.
        preview_->setParent(this);
        // Clicks on the preview choose the tile.
        preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QFont ChoiceTile::captionFont() const
{
    return SettingsStyle::font(kCaptionFont, selected_ ? QFont::DemiBold : QFont::Normal);
}

void ChoiceTile::setSelected(bool selected)
{
    selected_ = selected;
    // The caption turns semi-bold when selected, which can change its width and so the size hint.
    updateGeometry();
    update();
}

QRect ChoiceTile::previewRect() const { return {0, 0, width(), kPreviewHeight}; }

QRect ChoiceTile::captionRect() const
{
    QFontMetrics metrics(captionFont());
    int w = metrics.horizontalAdvance(text()) + kCaptionPadding.left() + kCaptionPadding.right();
    int h = metrics.height() + kCaptionPadding.top() + kCaptionPadding.bottom();
    // Centred across the tile: a caption 80 wide in a tile of 120 starts at x = 20.
    return {(width() - w) / 2, kPreviewHeight + kTileStackSpacing, w, h};
}

QColor ChoiceTile::borderColor() const
{
    return selected_ ? accent(palette()) : withAlpha(primary(palette()), kPreviewBorderAlpha);
}

double ChoiceTile::borderWidth() const { return selected_ ? 2 : 1; }

QSize ChoiceTile::sizeHint() const
{
    QFontMetrics metrics(captionFont());
    int captionHeight = metrics.height() + kCaptionPadding.top() + kCaptionPadding.bottom();
    int width
        = std::max(120, metrics.horizontalAdvance(text()) + kCaptionPadding.left() + kCaptionPadding.right());
    return {width, kPreviewHeight + kTileStackSpacing + captionHeight + kRingRoom};
}

// Lets a layout squeeze the tile to 60 wide, below the 120 or more that sizeHint asks for, but not
// reduce its height.
QSize ChoiceTile::minimumSizeHint() const { return {60, sizeHint().height()}; }

void ChoiceTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The inset of 2 matches the widest border, so the preview doesn't cover it and doesn't shift
    // when the selection changes.
    if (preview_)
        preview_->setGeometry(previewRect().adjusted(2, 2, -2, -2));
}

void ChoiceTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF ground(previewRect());
    QPainterPath shape;
    shape.addRoundedRect(ground, kPreviewRadius, kPreviewRadius);
    painter.fillPath(shape, withAlpha(primary(palette()), kPreviewFillAlpha));
    double line = borderWidth();
    QPainterPath border;
    // A stroke is centred on its path, so the path moves in by half the line: width 2 means an
    // inset of 1 and a radius smaller by 1, which keeps the stroke's outer edge on the ground's
    // outline.
    border.addRoundedRect(ground.adjusted(line / 2, line / 2, -line / 2, -line / 2),
        kPreviewRadius - line / 2, kPreviewRadius - line / 2);
    painter.setPen(QPen(borderColor(), line));
    painter.drawPath(border);

    QRectF caption(captionRect());
    if (selected_) {
        QPainterPath capsule;
        capsule.addRoundedRect(caption, caption.height() / 2, caption.height() / 2);
        painter.fillPath(capsule, withAlpha(primary(palette()), kCaptionFillAlpha));
    }
    painter.setFont(captionFont());
    painter.setPen(primary(palette()));
    painter.drawText(caption, Qt::AlignCenter, text());
    // Around the caption: the selected tile's border is already in the accent colour.
    if (hasFocus()) {
        QPainterPath ring;
        const QRectF around = caption.adjusted(-1, -1, 1, 1);
        ring.addRoundedRect(around, around.height() / 2, around.height() / 2);
        painter.setPen(focusRingPen(palette()));
        painter.drawPath(ring);
    }
}

ChoiceTiles::ChoiceTiles(std::vector<Option> options, int selected, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kTilesPadding, kTilesPadding, kTilesPadding, kTilesPadding);
    row->setSpacing(kTilesSpacing);
    for (size_t i = 0; i < options.size(); ++i) {
        auto* tile = new ChoiceTile(options[i].title, options[i].preview, this);
        row->addWidget(tile, 1, Qt::AlignTop);
        // onSelect is looked up at the click, so it can be assigned after construction; i is
        // captured by value because the loop is over by then.
        connect(tile, &QAbstractButton::clicked, this, [this, i] {
            if (onSelect)
                onSelect(int(i));
        });
        tiles_.push_back(tile);
    }
    setSelected(selected);
}

void ChoiceTiles::setSelected(int index)
{
    selected_ = index;
    // An index outside the row, such as -1, leaves no tile selected.
    for (size_t i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setSelected(int(i) == index);
}

} // namespace orvane
