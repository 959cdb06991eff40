/*
 * Covers the panel's settings page and the small preview drawn on its position tiles. The page
 * tests change a setting or choose a tile, then check both the stored setting and the widgets, so
 * the data is followed in both directions. Widgets are looked up again after a change, which
 * leaves the page free to rebuild them. The preview test needs no page and checks only geometry.
 */
#include "app/settings/PanelPage.h"

#include "app/settings/PanelPositionPreview.h"
#include "kit/settings_ui/ChoiceTiles.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingsCard.h"
#include "tests/app/settings/PageTesting.h"

using namespace lexora;

namespace {

class PanelPageTest : public test::PageTest { };

} // namespace

TEST_F(PanelPageTest, DraggingThePanelEnablesResetAndResetDisablesIt)
{
    app->settings.panelSpot.set(PanelSpot::defaultSpot());
    PanelPage page(app->settings, hotkeys);
    EXPECT_FALSE(child<orvane::PillButton>(page, "panelResetSpot")->isEnabled());
    for (PanelSpot dragged : {PanelSpot{0.3, 0.2}, PanelSpot{0.5, 0.21}}) {
        // Sets the spot in the settings while the page exists, as a drag would; the page has to
        // notice it by itself.
        app->settings.panelSpot.set(dragged);
        auto* reset = child<orvane::PillButton>(page, "panelResetSpot");
        ASSERT_TRUE(reset->isEnabled());
        reset->click();
        EXPECT_EQ(app->settings.panelSpot.get(), PanelSpot::defaultSpot());
        EXPECT_FALSE(child<orvane::PillButton>(page, "panelResetSpot")->isEnabled());
    }
}

TEST_F(PanelPageTest, TheFallbackRowShowsOnlyForTheTextFieldPositionAndKeepsItsValue)
{
    app->settings.panelPosition.set(PanelPosition::selection);
    app->settings.panelFallback.set(PanelFallback::center);
    PanelPage page(app->settings, hotkeys);
    auto* card = child<orvane::SettingsCard>(page, "panelPlace");
    EXPECT_EQ(card->rows()->rowCount(), 3);
    // Tile 1 stands for the mouse position and tile 0 for the text field. Calling onSelect() does
    // what choosing the tile would do.
    child<orvane::ChoiceTiles>(page, "panelPositionTiles")->onSelect(1);
    EXPECT_EQ(app->settings.panelPosition.get(), PanelPosition::mouse);
    EXPECT_EQ(child<orvane::SettingsCard>(page, "panelPlace")->rows()->rowCount(), 2);
    // Uses findChild() directly because child() fails the test when the widget is missing.
    EXPECT_FALSE(page.findChild<orvane::MenuPicker*>("panelFallback"));
    child<orvane::ChoiceTiles>(page, "panelPositionTiles")->onSelect(0);
    auto* picker = child<orvane::MenuPicker>(page, "panelFallback");
    // Entry 2 of the menu is PanelFallback::center, the value stored before the row was hidden.
    EXPECT_EQ(picker->current(), 2) << "the stored fallback comes back";
    EXPECT_EQ(app->settings.panelFallback.get(), PanelFallback::center);
}

TEST(PanelPositionPreview, EveryPositionDrawsThePanelAtTheSameShareOfTheTile)
{
    // At this size each panel must measure 84 by 35.2, and for the text field position its bottom
    // edge must lie at 0.72 * 88 - 4 = 59.36.
    const QSizeF size(200, 88);
    for (PanelPosition position :
        {PanelPosition::selection, PanelPosition::mouse, PanelPosition::center, PanelPosition::remembered}) {
        QRectF panel = PanelPositionPreview::panelRect(position, size);
        EXPECT_DOUBLE_EQ(panel.width(), 0.42 * 200);
        EXPECT_DOUBLE_EQ(panel.height(), 0.40 * 88);
        EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(panel));
    }
    EXPECT_EQ(PanelPositionPreview::panelRect(PanelPosition::center, size).center(), QPointF(100, 44));
    // Above the text field, 4 apart.
    EXPECT_DOUBLE_EQ(PanelPositionPreview::panelRect(PanelPosition::selection, size).bottom(), 0.72 * 88 - 4);
}
