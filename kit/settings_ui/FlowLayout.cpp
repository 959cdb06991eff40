/*
 * Adapts the geometry of FlowArrangement to Qt's layout protocol: item hints go in as sizes, and
 * points come back as item rectangles. Each query collects the sizes anew, so no arrangement is
 * cached here that takeAt or a changed hint could leave stale.
 */
#include "kit/settings_ui/FlowLayout.h"

#include <cmath>

namespace orvane {

FlowLayout::FlowLayout(double spacing, QWidget* parent)
    : QLayout(parent)
{
    arrangement_.spacing = spacing;
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // A layout owns its items; deleting a widget's item leaves the widget itself alive.
    for (QLayoutItem* item : items_)
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    // Qt empties a layout by taking items until null comes back, so a position past the end has to
    // give null. The caller owns the item it receives.
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

std::vector<FlowArrangement::Size> FlowLayout::itemSizes() const
{
    std::vector<FlowArrangement::Size> sizes;
    sizes.reserve(items_.size());
    for (QLayoutItem* item : items_) {
        // A hidden widget takes no room.
        QSize hint = item->isEmpty() ? QSize(0, 0) : item->sizeHint();
        sizes.push_back({double(hint.width()), double(hint.height())});
    }
    return sizes;
}

QSize FlowLayout::sizeHint() const
{
    auto size = arrangement_.sizeThatFits(itemSizes(), std::nullopt);
    return QSize(int(std::ceil(size.width)), int(std::ceil(size.height))).grownBy(contentsMargins());
}

QSize FlowLayout::minimumSize() const
{
    // Each item can stand on a row of its own, so the widest one sets the least width. The height
    // depends on the width and is left to heightForWidth.
    double widest = 0;
    for (const auto& size : itemSizes())
        widest = std::max(widest, size.width);
    return QSize(int(std::ceil(widest)), 0).grownBy(contentsMargins());
}

int FlowLayout::heightForWidth(int width) const
{
    QMargins margins = contentsMargins();
    double inner = double(width - margins.left() - margins.right());
    return int(std::ceil(arrangement_.sizeThatFits(itemSizes(), inner).height)) + margins.top() + margins.bottom();
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QRect inner = rect.marginsRemoved(contentsMargins());
    auto sizes = itemSizes();
    // Points come back in item order, not row order, so one index serves items, sizes and points.
    auto points = arrangement_.place(sizes, {double(inner.x()), double(inner.y())}, double(inner.width()));
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->setGeometry(QRect(int(std::lround(points[i].x)), int(std::lround(points[i].y)),
            int(sizes[i].width), int(sizes[i].height)));
}

} // namespace orvane
