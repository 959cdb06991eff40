/*
 * Converts pixel rectangles with fromNativeRect against several screen layouts and compares
 * position and size. Sizes are divided by the scale of the screen the rectangle lies on, positions
 * only by their distance from that screen's origin. A rectangle on no listed screen comes back
 * unchanged.
 */
#include "platform/qt/Screens.h"

#include <gtest/gtest.h>

using base::Rect;
using platform::ScreenScale;

// Window bounds from the X server are pixels; Qt's screens are in scaled units under high DPI.
TEST(Screens, NativeRectanglesAreScaledAboutTheOriginOfTheirScreen)
{
    const std::vector<ScreenScale> plain{{QRect(0, 0, 1920, 1080), 1}};
    const std::vector<ScreenScale> scaled{{QRect(0, 0, 1280, 800), 1.5}};
    // A 1920 × 1080 pixel screen at 1.5 to the right of a plain one: 1280 × 720 units at x 1920.
    const std::vector<ScreenScale> mixed{{QRect(0, 0, 1920, 1080), 1}, {QRect(1920, 0, 1280, 720), 1.5}};
    struct Case {
        const char* name;
        std::vector<ScreenScale> screens;
        Rect native;
        Rect expected;
    };
    // At x 2220 a window starts 300 pixels right of the second screen's origin, and 300 / 1.5 =
    // 200 puts it at 2120. The row at y 800 is past that screen's 720 units but inside its 1080
    // pixels, so a screen has to be matched by its size in pixels.
    const Case cases[] = {
        {"no scaling", plain, {300, 150, 600, 450}, {300, 150, 600, 450}},
        {"one scaled screen", scaled, {300, 150, 600, 450}, {200, 100, 400, 300}},
        {"on the plain screen of two", mixed, {300, 150, 600, 450}, {300, 150, 600, 450}},
        {"on the scaled screen of two", mixed, {2220, 300, 600, 300}, {2120, 200, 400, 200}},
        {"beyond the scaled screen's units, within its pixels", mixed, {2900, 800, 300, 300},
            {1920 + 980 / 1.5, 800 / 1.5, 200, 200}},
        {"on no screen", mixed, {-900, -900, 200, 200}, {-900, -900, 200, 200}},
        {"no screens", {}, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Rect got = platform::fromNativeRect(c.native, c.screens);
        EXPECT_DOUBLE_EQ(got.x, c.expected.x) << c.name;
        EXPECT_DOUBLE_EQ(got.y, c.expected.y) << c.name;
        EXPECT_DOUBLE_EQ(got.width, c.expected.width) << c.name;
        EXPECT_DOUBLE_EQ(got.height, c.expected.height) << c.name;
    }
}
