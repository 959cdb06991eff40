#include "app/panel/PanelPositioning.h"

#include <gtest/gtest.h>

using namespace lexora;
using PanelPositioning::Request;

namespace {

// A 1440 x 900 screen with a 25-point bar at the top, a common laptop screen.
const PanelScreen kLaptop{{0, 0, 1440, 900}, {0, 25, 1440, 875}};
// A second screen to the right of the first, sharing its edge at x 1440.
const PanelScreen kRight{{1440, 0, 1280, 800}, {1440, 0, 1280, 800}};

Request request(std::optional<base::Rect> anchor, base::Point mouse,
    PanelPosition position = PanelPosition::selection, PanelFallback fallback = PanelFallback::remembered,
    PanelSpot spot = {})
{
    return Request{anchor, mouse, position, fallback, spot};
}

base::Point cardOrigin(const Request& request, const std::vector<PanelScreen>& screens)
{
    std::optional<base::Rect> card = PanelPositioning::card(request, screens);
    EXPECT_TRUE(card);
    if (!card)
        return {};
    EXPECT_EQ(card->width, 520);
    EXPECT_EQ(card->height, 460);
    return {card->x, card->y};
}

} // namespace

TEST(PanelPositioning, PlacesTheCardAsTheSettingsSay)
{
    const base::Rect caretLow{100, 30, 2, 18};
    const base::Rect caretMiddle{300, 600, 2, 18};
    const base::Rect caretRight{1430, 600, 2, 18};
    struct Case {
        const char* name;
        Request request;
        base::Point origin;
    };
    const Case cases[] = {
        {"caret: the card's top 8 below the caret, its left 16 left of it",
            request(caretMiddle, {5, 5}, PanelPosition::selection), {284, 132}},
        {"caret near the bottom: the card's bottom 8 above the caret's top",
            request(caretLow, {5, 5}, PanelPosition::selection), {84, 56}},
        {"caret near the right edge: pulled left to end 8 inside",
            request(caretRight, {5, 5}, PanelPosition::selection), {912, 132}},
        {"centre, lifted by a tenth of the visible height",
            request(caretMiddle, {700, 400}, PanelPosition::center), {460, 320}},
        {"remembered ignores the caret", request(caretMiddle, {700, 400}, PanelPosition::remembered),
            {460, 265}},
        {"mouse ignores the caret", request(caretMiddle, {300, 600}, PanelPosition::mouse), {284, 132}},
        {"no caret, fallback mouse",
            request(std::nullopt, {300, 600}, PanelPosition::selection, PanelFallback::mouse), {284, 132}},
        {"no caret, fallback mouse with no room below: above the mouse",
            request(std::nullopt, {300, 100}, PanelPosition::selection, PanelFallback::mouse), {284, 108}},
        {"no caret, fallback centre",
            request(std::nullopt, {700, 400}, PanelPosition::selection, PanelFallback::center), {460, 320}},
        {"no caret, fallback remembered at a stored spot",
            request(
                std::nullopt, {700, 400}, PanelPosition::selection, PanelFallback::remembered, {0.25, 0.25}),
            {100, 221.25}},
        {"a mouse on no screen falls back to the primary one",
            request(std::nullopt, {-900, -900}, PanelPosition::center), {460, 320}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardOrigin(c.request, {kLaptop}), c.origin) << c.name;
}

TEST(PanelPositioning, ChoosesTheScreenByCaretOrMouse)
{
    const std::vector<PanelScreen> screens{kLaptop, kRight};
    struct Case {
        const char* name;
        Request request;
        base::Point origin;
    };
    const Case cases[] = {
        {"the caret's screen for caret placement", request(base::Rect{1600, 500, 2, 18}, {100, 100}),
            {1584, 32}},
        {"the mouse's screen for the centre",
            request(base::Rect{1600, 500, 2, 18}, {100, 100}, PanelPosition::center), {460, 320}},
        {"the mouse's screen for the remembered spot",
            request(base::Rect{100, 500, 2, 18}, {2000, 100}, PanelPosition::remembered), {1440 + 380, 180}},
        {"a mouse on the shared edge belongs to the right screen",
            request(std::nullopt, {1440, 400}, PanelPosition::center), {1440 + 380, 250}},
        {"a caret on the shared edge belongs to the right screen",
            request(base::Rect{1440, 500, 2, 18}, {100, 100}), {1448, 32}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardOrigin(c.request, screens), c.origin) << c.name;
}

TEST(PanelPositioning, ScreenContainingExcludesTopAndRightEdges)
{
    const std::vector<PanelScreen> screens{kLaptop, kRight};
    EXPECT_EQ(PanelPositioning::screenContaining({1439.5, 10}, screens), 0u);
    EXPECT_EQ(PanelPositioning::screenContaining({1440, 10}, screens), 1u);
    EXPECT_EQ(PanelPositioning::screenContaining({10, 900}, screens), 0u); // above: the primary
    EXPECT_EQ(PanelPositioning::screenContaining({2720, 10}, screens), 0u);
    EXPECT_EQ(PanelPositioning::screenContaining({10, 10}, {}), std::nullopt);
}

TEST(PanelPositioning, NoScreenPlacesNothing)
{
    EXPECT_EQ(PanelPositioning::card(request(base::Rect{1, 1, 1, 1}, {0, 0}), {}), std::nullopt);
}

TEST(PanelPositioning, WindowIsTheCardWithItsBand)
{
    const base::Rect card{100, 200, 520, 460};
    EXPECT_EQ(PanelPositioning::windowFrame(card), (base::Rect{50, 150, 620, 560}));
    EXPECT_EQ(PanelPositioning::cardRect(PanelPositioning::windowFrame(card)), card);
}
