#pragma once

#include <QStyledItemDelegate>

namespace lexora {

// Paints one row of the list screen (icon tile, title, second line, pin mark, trailing hint) with
// the section title due above it. Rows have two heights, by whether they have a second line.
class ItemRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int kTile = 22;
    static constexpr int kListPadding = 6;
    static constexpr int kRowGap = 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row without its section title, in the option's rectangle.
    static QRect rowRect(const QRect& cell, const QModelIndex& index);
};

} // namespace lexora
