#pragma once

#include <optional>
#include <vector>

namespace orvane {

// Rows of items placed left to right like words in a paragraph; the geometry behind FlowLayout.
struct FlowArrangement {
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Row {
        std::vector<size_t> indices;
        double width = 0; // the items' widths plus one spacing between each two
        double height = 0; // the tallest item
    };

    double spacing = 0;

    // Never empty: no items give one empty row. An item wider than `width` stands alone.
    std::vector<Row> arrange(const std::vector<Size>& items, double width) const;
    // Without a proposed width the rows are no wider than the widest item.
    Size sizeThatFits(const std::vector<Size>& items, std::optional<double> proposedWidth) const;
    // Top-left corners inside bounds starting at `origin`, each item centred in its row's height.
    std::vector<Point> place(const std::vector<Size>& items, Point origin, double width) const;
};

} // namespace orvane
