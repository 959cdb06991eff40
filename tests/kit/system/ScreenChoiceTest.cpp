#include "kit/system/ScreenChoice.h"

#include "platform/windows/sim/SimWindowList.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using base::Rect;
using orvane::screenIndex;
using orvane::screenIndexContaining;
using platform::WindowDescription;

namespace {
const std::vector<Rect> kSideBySide{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}};
}

TEST(ScreenChoice, PointOnAnEdgeBelongsToTheScreenWhoseLeftOrTopEdgeItIs)
{
    struct Case {
        base::Point point;
        std::optional<size_t> index;
    };
    const Case cases[] = {
        {{100, 900}, 0}, // top row of the first screen
        {{100, 0}, std::nullopt}, // bottom edge belongs to no screen
        {{1440, 500}, 1}, // shared vertical edge: the right-hand screen
        {{0, 1}, 0}, {{1439.5, 1}, 0}, {{3360, 10}, std::nullopt}, {{2000, 1080}, 1},
        {{500, 1000}, std::nullopt}, // above the shorter screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenIndexContaining(c.point, kSideBySide), c.index) << c.point.x << "," << c.point.y;
}

TEST(ScreenChoice, ScreenIndexForWindowBounds)
{
    const std::vector<Rect> one{{0, 0, 1440, 900}};
    struct Case {
        const char* name;
        std::vector<Rect> windows;
        std::vector<Rect> screens;
        std::optional<size_t> index;
    };
    const Case cases[] = {
        {"no screens", {{100, 100, 400, 300}}, {}, std::nullopt},
        {"no windows", {}, one, std::nullopt},
        {"only thin windows", {{0, 0, 100, 400}, {0, 0, 400, 100}}, one, std::nullopt},
        {"first large window counts", {{0, 0, 50, 50}, {100, 100, 800, 600}}, one, 0},
        // centre (300, 250) in display coordinates is (300, 650) on the screen
        {"flipped by the first screen's height", {{100, 100, 400, 300}}, one, 0},
        {"on the second screen", {{1600, 100, 400, 300}}, kSideBySide, 1},
        // centre y in display coordinates 1000 → -100 on the screen: below both
        {"below every screen", {{100, 900, 400, 200}}, kSideBySide, std::nullopt},
        // centre (700, 50) → y 850 on the first screen
        {"first large window decides even when off screen", {{5000, 5000, 400, 400}, {100, 100, 800, 600}},
            kSideBySide, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenIndex(c.windows, c.screens), c.index) << c.name;
}

TEST(ScreenChoice, ScreenIndexGapBetweenScreensOfDifferentHeights)
{
    // A tall right screen: the window's centre lies above the short left screen.
    const std::vector<Rect> screens{{0, 0, 1000, 600}, {1000, 0, 1000, 1200}};
    // display y centre -300 → screen y 900: above the first screen, left of the second.
    EXPECT_EQ(screenIndex({{300, -500, 400, 400}}, screens), std::nullopt);
}

TEST(ScreenChoice, WindowBoundsKeepOnlyTheApplicationsVisibleNormalWindows)
{
    auto with = [](std::optional<int32_t> pid, std::optional<int64_t> layer, std::optional<double> alpha,
                    std::optional<Rect> bounds) {
        return WindowDescription{pid, layer, alpha, bounds};
    };
    const Rect a{0, 0, 500, 400}, b{10, 10, 600, 500};
    std::vector<WindowDescription> windows{
        with(7, 0, std::nullopt, a), // kept: a missing alpha counts as visible
        with(8, 0, 1.0, b), // another process
        with(7, 3, 1.0, b), // floating layer
        with(7, std::nullopt, 1.0, b), // no layer
        with(7, 0, 0.0, b), // invisible
        with(std::nullopt, 0, 1.0, b), // no owner
        with(7, 0, 1.0, std::nullopt), // no bounds
        with(7, 0, 0.5, b), // kept
    };
    EXPECT_EQ(orvane::windowBoundsOf(7, windows), (std::vector<Rect>{a, b}));
}

TEST(ScreenChoice, FrontmostWindowScreenFallsBackToTheScreenUnderTheMouse)
{
    platform::sim::SimWindowList list;
    platform::installWindowList(&list);
    auto underMouse = orvane::screenUnderMouse();
    ASSERT_TRUE(underMouse);

    // No front application; then no usable window of it.
    EXPECT_EQ(orvane::screenWithFrontmostWindow()->screen, underMouse->screen);
    list.frontPID = 42;
    list.windows = std::vector<WindowDescription>{{42, 0, 0.0, Rect{0, 0, 500, 500}}};
    EXPECT_EQ(orvane::screenWithFrontmostWindow()->screen, underMouse->screen);
    list.windows = std::nullopt;
    EXPECT_EQ(orvane::screenWithFrontmostWindow()->screen, underMouse->screen);

    QScreen* primary = QGuiApplication::primaryScreen();
    QRect geometry = primary->geometry();
    list.windows = std::vector<WindowDescription>{
        {42, 0, 1.0, Rect{double(geometry.x() + 10), double(geometry.y() + 10), 300, 200}}};
    EXPECT_EQ(orvane::screenWithFrontmostWindow()->screen, primary);
    platform::installWindowList(nullptr);
}

TEST(ScreenChoice, ScreenUnderTheMouseContainsThePointer)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    QCursor::setPos(primary->geometry().center());
    auto screen = orvane::screenUnderMouse();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->screen, primary);
}
