/*
 * Checks the row-breaking arithmetic on plain sizes, with no widgets involved. Each table case
 * goes through both sizeThatFits() and arrange() with a spacing of 6, so the reported size and the
 * actual rows have to agree.
 */
#include "kit/settings_ui/FlowArrangement.h"

#include <gtest/gtest.h>
#include <limits>

using orvane::FlowArrangement;
using Size = FlowArrangement::Size;
using Point = FlowArrangement::Point;

namespace {

std::vector<std::vector<size_t>> rowsOf(const std::vector<FlowArrangement::Row>& rows)
{
    std::vector<std::vector<size_t>> out;
    for (const auto& row : rows)
        out.push_back(row.indices);
    return out;
}

} // namespace

TEST(FlowArrangement, SizesAndRows)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<Size> items;
        std::optional<double> width;
        Size size;
        std::vector<std::vector<size_t>> rows;
    };
    // In "wraps past the width" 50 + 6 + 30 = 86 fits into 100, but another 6 + 20 makes 112, so
    // the third item starts a new row and the height is 20 + 6 + 20 = 46. The exact fit is 50 + 6
    // + 44 = 100. No items still give one empty row.
    const Case cases[] = {
        {"no items", {}, 100.0, {100, 0}, {{}}},
        {"no items, no width", {}, std::nullopt, {0, 0}, {{}}},
        {"one item", {{40, 20}}, 100.0, {100, 20}, {{0}}},
        {"wraps past the width", {{50, 20}, {30, 20}, {20, 20}}, 100.0, {100, 46}, {{0, 1}, {2}}},
        {"ideal size: one per row", {{50, 20}, {30, 20}, {20, 20}}, std::nullopt, {50, 72}, {{0}, {1}, {2}}},
        {"exact fit stays in the row", {{50, 20}, {44, 20}}, 100.0, {100, 20}, {{0, 1}}},
        {"too wide stands alone", {{10, 20}, {150, 20}, {10, 20}}, 100.0, {100, 72}, {{0}, {1}, {2}}},
        {"too wide first item", {{150, 20}, {10, 20}}, 100.0, {100, 46}, {{0}, {1}}},
        {"tallest item sets the row", {{10, 10}, {10, 30}}, 100.0, {100, 30}, {{0, 1}}},
        {"infinite width: one row", {{50, 20}, {30, 20}, {20, 20}}, inf, {inf, 20}, {{0, 1, 2}}},
    };
    for (const Case& c : cases) {
        FlowArrangement flow{6};
        EXPECT_EQ(flow.sizeThatFits(c.items, c.width), c.size) << c.name;
        // arrange() needs a number, so a case without a width uses its ideal width, that of the
        // widest item.
        double width = c.width.value_or(flow.sizeThatFits(c.items, std::nullopt).width);
        EXPECT_EQ(rowsOf(flow.arrange(c.items, width)), c.rows) << c.name;
    }
}

TEST(FlowArrangement, PlacesRowsFromTheLeadingEdgeCentredInTheirHeight)
{
    FlowArrangement flow{6};
    // The first row is 30 high, so the first item sits at y = 7 + (30 - 10) / 2 = 17, and the
    // second at x = 5 + 50 + 6 = 61. The third would need 112 of 100, so it moves to y = 7 + 30 +
    // 6 = 43.
    auto points = flow.place({{50, 10}, {30, 30}, {20, 20}}, {5, 7}, 100);
    EXPECT_EQ(points, (std::vector<Point>{{5, 17}, {61, 7}, {5, 43}}));
}
