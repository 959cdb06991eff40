/*
 * Lays out a real page with two one-row cards at three window widths and checks where the cards
 * land in viewport coordinates.
 */
#include "kit/settings_ui/SettingsPage.h"

#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QLayout>

using orvane::SettingRow;
using orvane::SettingsCard;
using orvane::SettingsPage;

TEST(SettingsPage, ContentIsAtMost760WideAndCentred)
{
    struct Case {
        int window;
        int cardX;
        int cardWidth;
    };
    // The content is capped at 760 with 28 on each side. At 1200 the card starts at 220 + 28 = 248
    // and is 760 - 56 = 704 wide; at 500 the content shrinks with the window, leaving 444.
    const Case cases[] = {
        {1200, (1200 - 760) / 2 + 28, 704},
        {760, 28, 704},
        {500, 28, 500 - 56},
    };
    for (const Case& c : cases) {
        SettingsPage page;
        auto* first = new SettingsCard(QStringLiteral("Первая"));
        first->addRow(new SettingRow(QStringLiteral("Строка")));
        auto* second = new SettingsCard(QStringLiteral("Вторая"));
        second->addRow(new SettingRow(QStringLiteral("Строка")));
        page.addWidget(first);
        page.addWidget(second);
        page.resize(c.window, 600);
        page.show();
        // Pending layout requests are delivered and the layout activated by hand, so the geometry
        // read below is current.
        QApplication::sendPostedEvents();
        page.content()->layout()->activate();
        QRect card = test::geometryIn(first, page.viewport());
        EXPECT_EQ(card.x(), c.cardX) << c.window;
        EXPECT_EQ(card.width(), c.cardWidth) << c.window;
        EXPECT_EQ(card.y(), 22) << c.window;
        // QRect::bottom() is the last row inside the card, so the 1 steps past it before the gap
        // of 26.
        EXPECT_EQ(test::geometryIn(second, page.viewport()).y(), card.bottom() + 1 + 26) << c.window;
    }
}
