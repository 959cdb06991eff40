/*
 * Checks how a header row splits its width between fixed and flexible columns.
 */
#include "kit/settings_ui/TableHeader.h"

#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QLabel>
#include <QLayout>

TEST(TableHeader, FixedColumnsKeepTheirWidthAndTheRestShare)
{
    orvane::TableHeader header(
        {{QStringLiteral("a"), 120}, {QStringLiteral("b"), std::nullopt}, {QStringLiteral("c"), 80}});
    header.resize(600, header.sizeHint().height());
    header.show();
    QApplication::sendPostedEvents();
    header.layout()->activate();
    EXPECT_EQ(header.column(0)->width(), 120);
    EXPECT_EQ(header.column(2)->width(), 80);
    // The flexible column gets what remains: 600 minus 28 for two side margins of 14, minus 120,
    // 80 and two gaps of 12, which is 348.
    EXPECT_EQ(header.column(1)->width(), 600 - 28 - 120 - 80 - 2 * 12);
    EXPECT_EQ(header.column(0)->x(), 14);
    EXPECT_EQ(header.column(0)->font().pixelSize(), 11);
}
