/*
 * Checks the geometry of the panel on a screen: turning a relative spot into an origin and back,
 * keeping the panel inside margins, and snapping it to guides. A spot holds the panel's horizontal
 * centre and the distance of its top edge from the top of the frame, both as fractions of the
 * frame. Coordinates grow upwards, so an origin is the lower left corner.
 */
#include "core/panel/PanelPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lexora;
using base::Point;
using base::Rect;

namespace {

const Rect kScreen{0, 0, 1440, 900};
const PanelPlacement::Size kCard{520, 460};

} // namespace

TEST(PanelPlacement, OriginOfASpot)
{
    struct Row {
        PanelSpot spot;
        Rect frame;
        Point origin;
    };
    // For the default spot, x is 0.5 * 1440 - 260 = 460 and y is 900 - 0.2 * 900 - 460 = 260. The
    // frame's own origin is added, so the screen on the left gives -1920 + 960 - 260 = -1220.
    const Row rows[] = {
        {PanelSpot::defaultSpot(), kScreen, {460, 260}},
        // 1180 and 440 unclamped: 8 points from the right and the top edge.
        {{1.0, 0.0}, kScreen, {912, 432}},
        {{-0.5, 2.0}, kScreen, {8, 8}},
        // A second screen to the left, and one offset upwards.
        {PanelSpot::defaultSpot(), {-1920, 0, 1920, 1080}, {-1220, 404}},
        {{0.25, 0.3}, {0, 900, 1440, 900}, {100, 1070}},
    };
    for (const Row& row : rows) {
        Point origin = PanelPlacement::origin(row.spot, kCard, row.frame);
        EXPECT_DOUBLE_EQ(origin.x, row.origin.x) << row.spot.x << "," << row.spot.top;
        EXPECT_DOUBLE_EQ(origin.y, row.origin.y) << row.spot.x << "," << row.spot.top;
    }
}

TEST(PanelPlacement, ClampKeepsTheRightAndTopMarginsWhenThePanelDoesNotFit)
{
    EXPECT_EQ(PanelPlacement::clamp({100, 100}, kCard, kScreen, 8), (Point{100, 100}));
    EXPECT_EQ(PanelPlacement::clamp({-50, 2000}, kCard, kScreen, 20), (Point{20, 420}));
    Rect narrow{0, 0, 500, 400};
    // The panel is 20 wider and 60 taller than the frame, so both margins can't hold. The right
    // and top ones win: 500 - 520 - 8 = -28 and 400 - 460 - 8 = -68.
    EXPECT_EQ(PanelPlacement::clamp({0, 0}, kCard, narrow, 8), (Point{-28, -68}));
    EXPECT_EQ(PanelPlacement::clamp({0, 0}, kCard, narrow, 0), (Point{-20, -60}));
}

TEST(PanelPlacement, SpotIsTheInverseOfOrigin)
{
    auto spot = PanelPlacement::spot({460, 260, 520, 460}, kScreen);
    ASSERT_TRUE(spot);
    EXPECT_DOUBLE_EQ(spot->x, 0.5);
    EXPECT_DOUBLE_EQ(spot->top, 0.2);

    const Rect frame{-1280, 120, 1280, 800};
    // These origins lie within the clamped range, or the way back would move them. The last sits
    // right on the top limit: 120 + 800 - 460 - 8 = 452.
    for (Point origin : {Point{-1200, 200}, Point{-1000, 300.5}, Point{-808, 452}}) {
        auto back = PanelPlacement::spot({origin.x, origin.y, kCard.width, kCard.height}, frame);
        ASSERT_TRUE(back);
        Point again = PanelPlacement::origin(*back, kCard, frame);
        // The fractions are rounded in floating point, hence a tolerance and not an exact match.
        EXPECT_NEAR(again.x, origin.x, 1e-9);
        EXPECT_NEAR(again.y, origin.y, 1e-9);
    }
}

TEST(PanelPlacement, AFrameWithoutAreaGivesNoSpot)
{
    // Fractions of a zero width or height don't exist, so one empty side is enough to give no
    // spot.
    EXPECT_FALSE(PanelPlacement::spot({10, 10, 520, 460}, {0, 0, 0, 900}));
    EXPECT_FALSE(PanelPlacement::spot({10, 10, 520, 460}, {0, 0, 1440, 0}));
    EXPECT_FALSE(PanelPlacement::spot({0, 0, 0, 0}, {0, 0, 0, 0}));
}

TEST(PanelPlacement, Snap)
{
    // In kScreen: midX 720, upper guide 720, middle 450, lower guide 180.
    const PanelPlacement::Size tall{520, 556};
    struct Row {
        const char* what;
        Point origin;
        PanelPlacement::Size size;
        PanelPlacement::Snap snap;
    };
    // A distance of 12 still snaps and 12.5 doesn't. Vertically the nearest guide wins: at y 169
    // the tall panel's centre is at 447, 3 from the middle, so y becomes 450 - 278 = 172. At 168
    // the top and centre are both 4 away, and the top gives 720 - 556 = 164. The axes snap
    // independently, and an origin off the frame is returned as it is, not clamped.
    const Row rows[] = {
        {"centre exactly 12 from midX", {472, 0}, kCard, {{460, 0}, 720.0, std::nullopt}},
        {"centre 12.5 from midX", {472.5, 0}, kCard, {{472.5, 0}, std::nullopt, std::nullopt}},
        {"centre 12 left of midX", {448, 0}, kCard, {{460, 0}, 720.0, std::nullopt}},
        {"top 5 from the upper guide, centre 3 from the middle, bottom 11 from the lower", {100, 169}, tall,
            {{100, 172}, std::nullopt, 450.0}},
        {"top and centre both 4 away: the upper guide wins", {100, 168}, tall,
            {{100, 164}, std::nullopt, 720.0}},
        {"bottom 10 above the lower guide", {100, 190}, kCard, {{100, 180}, std::nullopt, 180.0}},
        {"near no guide", {100, 40}, kCard, {{100, 40}, std::nullopt, std::nullopt}},
        {"both axes", {465, 183}, kCard, {{460, 180}, 720.0, 180.0}},
        {"off the frame", {-300, -900}, kCard, {{-300, -900}, std::nullopt, std::nullopt}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PanelPlacement::snap(row.origin, row.size, kScreen, PanelPlacement::threshold), row.snap)
            << row.what;
}
