/*
 * Checks a chip's colours in both states, what a click does, and how much width a symbol adds.
 */
#include "kit/settings_ui/Chip.h"

#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QTest>

namespace style = orvane::SettingsStyle;

TEST(Chip, TintFollowsOnAndAClickOnlyTellsTheCaller)
{
    QPalette palette = test::lightPalette();
    QColor accent = palette.color(QPalette::Highlight);
    orvane::Chip chip(QStringLiteral("Текст"), std::string("textformat"), true);
    chip.setPalette(palette);
    EXPECT_EQ(chip.foregroundColor(), accent);
    EXPECT_EQ(chip.fillColor(), style::withAlpha(accent, 0.12));
    EXPECT_EQ(chip.borderColor(), style::withAlpha(accent, 0.5));
    chip.setOn(false);
    EXPECT_EQ(chip.foregroundColor(), style::secondary(palette));
    // Only the alpha is compared, since the other channels of a fully transparent fill make no
    // visible difference.
    EXPECT_EQ(chip.fillColor().alpha(), 0);
    EXPECT_EQ(chip.borderColor(), style::withAlpha(style::primary(palette), 0.12));

    chip.setOn(true);
    chip.resize(chip.sizeHint());
    int clicks = 0;
    QObject::connect(&chip, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The caller owns the state: a chip that toggled itself on a click would be off here.
    EXPECT_TRUE(chip.isOn());
    EXPECT_EQ(chip.height(), 22);
}

TEST(Chip, WithoutASymbolShowsOnlyItsTitle)
{
    orvane::Chip plain(QStringLiteral("Текст"), std::nullopt, false);
    orvane::Chip withSymbol(QStringLiteral("Текст"), std::string("textformat"), false);
    // Both chips have the same title, so it cancels out and the difference of 14 is what the
    // symbol adds.
    EXPECT_EQ(withSymbol.sizeHint().width() - plain.sizeHint().width(), 10 + 4);
}
