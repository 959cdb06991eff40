/*
 * Feeds content rectangles, frame margins and screen areas to fitted and compares the rectangle
 * that comes back. The frame lies outside the content, so the limits for the content are the
 * screen edges moved inward by the frame. One table drives all the cases with the same frame, and
 * a failure prints the name of its row.
 */
#include "kit/system/WindowPlacement.h"

#include <gtest/gtest.h>

using base::Rect;
using orvane::WindowPlacement::fitted;
using orvane::WindowPlacement::FrameMargins;

namespace {

// A monitor at scale 1 and, to its right, one at scale 2, as Qt gives them: 960 x 600 units at
// the second's own corner.
const std::vector<Rect> kMixed{{0, 0, 1920, 1200}, {1920, 0, 960, 600}};
const FrameMargins kFrame{2, 24, 2, 2};

} // namespace

TEST(WindowPlacement, AWindowIsMovedAndShrunkOntoTheScreenHoldingMostOfIt)
{
    struct Case {
        const char* name;
        Rect content;
        bool resizable;
        std::vector<Rect> areas;
        Rect expected;
    };
    // On the first screen a 900 x 620 content may have x from 2 to 1920 - 2 - 900 = 1018 and y
    // from 24 to 1200 - 2 - 620 = 578. The row at x 1500 is decided by area, not by width: it
    // covers 420 x 620 = 260400 on the first screen and 480 x 500 = 240000 on the second. The
    // second screen has room for 960 - 4 = 956 by 600 - 26 = 574.
    const Case cases[] = {
        {"wholly on a screen: unchanged", {510, 309, 900, 620}, true, kMixed, {510, 309, 900, 620}},
        {"title bar above the screen: moved down", {100, 10, 900, 620}, true, kMixed, {100, 24, 900, 620}},
        {"below the bottom: moved up", {100, 900, 900, 620}, true, kMixed, {100, 578, 900, 620}},
        {"across the right edge onto the second: back on the first", {1500, 100, 900, 620}, true, kMixed,
            {1018, 100, 900, 620}},
        {"mostly on the small screen: shrunk to it", {2000, 100, 900, 620}, true, kMixed,
            {1978, 24, 900, 574}},
        {"larger than the screen both ways", {1950, 0, 1800, 1240}, true, kMixed, {1922, 24, 956, 574}},
        {"a fixed size that cannot fit keeps its title bar on the screen", {2000, 100, 1000, 700}, false,
            kMixed, {1922, 24, 1000, 700}},
        {"on no screen: onto the first", {5000, 5000, 900, 620}, true, kMixed, {1018, 578, 900, 620}},
        {"no screens: unchanged", {5000, 5000, 900, 620}, true, {}, {5000, 5000, 900, 620}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitted(c.content, kFrame, c.resizable, c.areas), c.expected) << c.name;
}
