/*
 * Checks the emoji settings page against the emoji store it displays. Changes go both ways: the
 * tests alter the store and expect the page already built to follow, or click on the page and
 * expect the store to change. No events are run in between, so the page has to update within the
 * call itself. Pins are read from the chip labels, and one test grabs those labels as images to
 * see whether they have colour.
 */
#include "app/settings/EmojiPage.h"

#include "app/stores/SettingKeys.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/RemovableChip.h"
#include "kit/settings_ui/SettingRow.h"
#include "tests/app/settings/PageTesting.h"
#include "tests/support/WidgetsOfType.h"

#include <QToolButton>

using namespace lexora;

namespace {

class EmojiPageTest : public test::PageTest {
protected:
    // Returns the labels in the order of the chips. A page without the pins area gives an empty
    // list too, so the placeholder is checked separately.
    static QStringList chips(const QWidget& page)
    {
        QStringList texts;
        if (auto* area = page.findChild<QWidget*>("emojiPins"))
            for (auto* chip : test::widgetsOf<orvane::RemovableChip>(area))
                texts << chip->textLabel()->text();
        return texts;
    }
    // The row has no name to search by, so this climbs from the reset button through its parents
    // to the first setting row. A missing button or row gives an empty string.
    static QString usageLine(const QWidget& page)
    {
        auto* button = page.findChild<orvane::PillButton*>("emojiResetUsage");
        for (QWidget* up = button; up; up = up->parentWidget())
            if (auto* row = dynamic_cast<orvane::SettingRow*>(up))
                return row->subtitleLabel()->text();
        return {};
    }
};

} // namespace

TEST_F(EmojiPageTest, PinsShowAsChipsThatUnpin)
{
    // Iterates over a copy, because each togglePin changes the very list that is being walked.
    for (const std::string& seeded : std::vector<std::string>(app->emoji.pinned.get()))
        app->emoji.togglePin(seeded);
    EmojiPage page(app->emoji, hotkeys);
    EXPECT_TRUE(page.findChild<QWidget*>("emojiNoPins"));
    EXPECT_TRUE(chips(page).isEmpty());
    app->emoji.togglePin("👍");
    app->emoji.togglePin("🎉");
    EXPECT_EQ(chips(page), (QStringList{"👍", "🎉"}));
    // findChild also finds hidden widgets, so the placeholder has to be gone from the page and not
    // merely hidden.
    EXPECT_FALSE(page.findChild<QWidget*>("emojiNoPins"));
    test::widgetsOf<orvane::RemovableChip>(page.findChild<QWidget*>("emojiPins"))
        .front()
        ->removeButton()
        ->click();
    // The front chip is the first one pinned, so removing it must leave only the second, in the
    // store as well as on the page.
    EXPECT_EQ(app->emoji.pinned.get(), std::vector<std::string>{"🎉"});
    EXPECT_EQ(chips(page), QStringList{"🎉"});
}

TEST_F(EmojiPageTest, TheUseCountsAddUpAndResetForGood)
{
    EmojiPage page(app->emoji, hotkeys);
    EXPECT_EQ(usageLine(page), "Пока ничего не вставлялось");
    EXPECT_FALSE(child<orvane::PillButton>(page, "emojiResetUsage")->isEnabled());
    for (int i = 0; i < 2; ++i)
        app->emoji.recordUse("👍");
    for (int i = 0; i < 3; ++i)
        app->emoji.recordUse("🎉");
    // Two uses of one emoji and three of the other add up to the 5 shown: the line counts
    // insertions, not different emoji.
    EXPECT_EQ(usageLine(page), "Идут первыми в сетке эмодзи. Учтено вставок: 5");
    child<orvane::PillButton>(page, "emojiResetUsage")->click();
    EXPECT_EQ(usageLine(page), "Пока ничего не вставлялось");
    EXPECT_FALSE(child<orvane::PillButton>(page, "emojiResetUsage")->isEnabled());
    // A second store over the same storage shows that the reset was written there and not only
    // made in memory.
    EmojiStore reread(*app->storage);
    EXPECT_TRUE(reread.usage->empty());
}

// Pinned emoji show in colour, as in the panel, also those a text font has in outline.
TEST_F(EmojiPageTest, PinsAreDrawnInColour)
{
    for (const std::string& seeded : std::vector<std::string>(app->emoji.pinned.get()))
        app->emoji.togglePin(seeded);
    for (const char* emoji : {"😂", "❤️", "😊"})
        app->emoji.togglePin(emoji);
    EmojiPage page(app->emoji, hotkeys);
    page.resize(600, 400);
    for (auto* chip : test::widgetsOf<orvane::RemovableChip>(page.findChild<QWidget*>("emojiPins"))) {
        QImage drawn = chip->textLabel()->grab().toImage();
        int coloured = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                QColor pixel = drawn.pixelColor(x, y);
                // The gap between the strongest and the weakest channel measures colour: a grey of
                // 120, 120, 120 gives 0, while a yellow of 255, 200, 50 gives 205 and counts.
                // Outline glyphs in black, white or grey stay near 0.
                int high = std::max({pixel.red(), pixel.green(), pixel.blue()});
                int low = std::min({pixel.red(), pixel.green(), pixel.blue()});
                coloured += high - low > 100;
            }
        EXPECT_GT(coloured, 10) << chip->textLabel()->text().toStdString() << " is drawn without colour";
    }
}
