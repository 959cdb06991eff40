/*
 * Checks two small widgets: a chip whose remove button calls its owner back, and an icon whose
 * rounding and symbol are derived from its side.
 */
#include "kit/settings_ui/RemovableChip.h"

#include "kit/settings_ui/SettingsIcon.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

TEST(RemovableChip, RemoveButtonCallsTheCaller)
{
    int removals = 0;
    orvane::RemovableChip chip(QStringLiteral("com.example.App"), [&] { ++removals; });
    chip.show();
    QTest::mouseClick(chip.removeButton(), Qt::LeftButton);
    EXPECT_EQ(removals, 1);

    orvane::RemovableChip empty(QString(), [] {});
    empty.show();
    EXPECT_FALSE(empty.textLabel()->isVisible()) << "an empty text shows only the remove button";
}

TEST(SettingsIcon, ScalesWithItsSide)
{
    struct Case {
        int size;
        double corner;
        double symbol;
    };
    // The corner is a quarter of the side and the symbol 0.55 of it: 28 gives 7 and 15.4, 20 gives
    // 5 and 11, 40 gives 10 and 22.
    for (Case c : {Case{28, 7, 15.4}, Case{20, 5, 11}, Case{40, 10, 22}}) {
        orvane::SettingsIcon icon("star", Qt::blue, c.size);
        EXPECT_EQ(icon.size(), QSize(c.size, c.size));
        EXPECT_DOUBLE_EQ(icon.cornerRadius(), c.corner);
        EXPECT_DOUBLE_EQ(icon.symbolSize(), c.symbol);
    }
}
