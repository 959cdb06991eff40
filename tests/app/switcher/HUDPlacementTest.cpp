/*
 * Checks the pure geometry and word-choice helpers of HUDPlacement with literal numbers. The y
 * axis grows upward, so a panel below the caret has a smaller y than the caret. The caret or mouse
 * rectangle from anchor() is the kind of value origin() takes to place the panel.
 */
#include "app/switcher/HUDPlacement.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

// One 1000 x 800 screen whose bottom 40 points are a panel.
const std::vector<HUDPlacement::Screen> kScreens = {{{0, 0, 1000, 800}, {0, 40, 1000, 760}}};

} // namespace

TEST(HUDPlacement, PutsThePanelBelowTheCaretInsideTheVisibleFrame)
{
    struct Case {
        const char* name;
        base::Rect anchor;
        base::Point origin;
    };
    const double w = 200, h = 30;
    // With h = 30 the first origin is y = 400 - 30 - 6 = 364. At y = 50 that would give 14, under
    // the panel's top edge at 40, so the box flips to 72. In the last row the flip gives 45 + 780
    // + 6 = 831, which is held to 800 - 30 - 4 = 766.
    const std::vector<Case> cases = {
        {"below, left edges aligned", {300, 400, 8, 16}, {300, 400 - h - 6}},
        {"near the left edge", {1, 400, 8, 16}, {4, 400 - h - 6}},
        {"near the right edge", {950, 400, 8, 16}, {1000 - w - 4, 400 - h - 6}},
        {"no room below: 6 above the caret's top", {300, 50, 8, 16}, {300, 50 + 16 + 6}},
        {"flipped but kept under the top", {300, 45, 8, 780}, {300, 800 - h - 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HUDPlacement::origin(c.anchor, w, h, kScreens, 0), c.origin) << c.name;
}

TEST(HUDPlacement, FallsBackToTheMainScreenAndThenToNoClamping)
{
    base::Rect offScreen{2000, 400, 0, 0};
    // No screen holds x = 2000, so screen 0 clamps it to 1000 - 200 - 4 = 796.
    EXPECT_EQ(HUDPlacement::origin(offScreen, 200, 30, kScreens, 0), (base::Point{796, 364}));
    EXPECT_EQ(HUDPlacement::origin(offScreen, 200, 30, {}, std::nullopt), (base::Point{2000, 364}));
}

TEST(HUDPlacement, UsesTheMouseWhenTheCaretIsUnusable)
{
    base::Point mouse{10, 20};
    base::Rect atMouse{10, 20, 0, 0};
    EXPECT_EQ(HUDPlacement::anchor(std::nullopt, mouse, kScreens), atMouse);
    // A caret rectangle of zero height counts as no caret, even on screen.
    EXPECT_EQ(HUDPlacement::anchor(base::Rect{300, 400, 8, 0}, mouse, kScreens), atMouse);
    EXPECT_EQ(HUDPlacement::anchor(base::Rect{3000, 400, 8, 16}, mouse, kScreens), atMouse);
    EXPECT_EQ(
        HUDPlacement::anchor(base::Rect{300, 400, 8, 16}, mouse, kScreens), (base::Rect{300, 400, 8, 16}));
}

TEST(HUDPlacement, CountsWordsInRussian)
{
    // The last two digits go first: 11, 12, 14 and 112 take "слов", though 21 and 24 follow their
    // last digit.
    const std::vector<std::pair<long long, std::string_view>> cases
        = {{1, "слово"}, {21, "слово"}, {3, "слова"}, {24, "слова"}, {5, "слов"}, {11, "слов"}, {12, "слов"},
            {14, "слов"}, {112, "слов"}, {0, "слов"}, {101, "слово"}};
    for (const auto& [n, form] : cases)
        EXPECT_EQ(HUDPlacement::wordForm(n), form) << n;
}
