/*
 * Breaks a list of sizes into rows by width, then derives both the total size and the item
 * positions from those rows. sizeThatFits and place both go through arrange, so for the same width
 * they agree on the breaks.
 */
#include "kit/settings_ui/FlowArrangement.h"

#include <algorithm>

namespace orvane {

std::vector<FlowArrangement::Row> FlowArrangement::arrange(const std::vector<Size>& items, double width) const
{
    std::vector<Row> rows(1);
    for (size_t i = 0; i < items.size(); ++i) {
        const Size& item = items[i];
        // With spacing 8 and width 100, items 40, 50 and 30 wide give the rows {0, 1} and {2}: 40
        // + 8 + 50 = 98 fits, 98 + 8 + 30 = 136 does not. Without the empty-row test an overwide
        // first item would leave an empty row above it.
        if (!rows.back().indices.empty() && width < item.width + (spacing + rows.back().width))
            rows.emplace_back();
        Row& row = rows.back();
        row.width += item.width + (row.indices.empty() ? 0 : spacing);
        row.indices.push_back(i);
        row.height = std::max(row.height, item.height);
    }
    return rows;
}

FlowArrangement::Size FlowArrangement::sizeThatFits(
    const std::vector<Size>& items, std::optional<double> proposedWidth) const
{
    double width = 0;
    if (proposedWidth) {
        width = *proposedWidth;
    } else {
        for (const Size& item : items)
            width = std::max(width, item.width);
    }
    auto rows = arrange(items, width);
    Size size;
    // arrange returns at least one row, so this unsigned subtraction cannot wrap.
    size.height = spacing * double(rows.size() - 1);
    double widest = 0;
    for (const Row& row : rows) {
        size.height += row.height;
        widest = std::max(widest, row.width);
    }
    size.width = proposedWidth ? *proposedWidth : widest;
    return size;
}

std::vector<FlowArrangement::Point> FlowArrangement::place(
    const std::vector<Size>& items, Point origin, double width) const
{
    std::vector<Point> points(items.size());
    double y = origin.y;
    for (const Row& row : arrange(items, width)) {
        double x = origin.x;
        for (size_t index : row.indices) {
            const Size& item = items[index];
            points[index] = {x, y + (row.height - item.height) * 0.5};
            x += spacing + item.width;
        }
        y += spacing + row.height;
    }
    return points;
}

} // namespace orvane
