/*
 * Checks a card that stacks setting rows under an optional title line, with dividers between the
 * rows and an optional footer. A part that was not asked for has a null accessor, so the tests
 * check pointers before positions. Cards are filled first and laid out afterwards, and positions
 * are then measured against the card or its rows.
 */
#include "kit/settings_ui/SettingsCard.h"

#include "kit/settings_ui/SettingRow.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QLabel>
#include <QVBoxLayout>

using orvane::Divider;
using orvane::SettingRow;
using orvane::SettingsCard;

namespace {

// The card laid out 400 wide.
void layOut(SettingsCard& card)
{
    // The height is taken from the size hint once, so all rows must already be in the card.
    card.resize(400, card.sizeHint().height());
    card.show();
    QApplication::sendPostedEvents();
    card.layout()->activate();
}

} // namespace

TEST(SettingsCard, TitleLineStandsForATitleOrAnAccessory)
{
    struct Case {
        const char* name;
        std::optional<QString> title;
        bool accessory;
        bool line;
        bool titleText;
    };
    // An empty title is not a missing one: QString() still makes the line and its label, while
    // std::nullopt makes a line only if an accessory needs it, and then without a label.
    const Case cases[] = {
        {"neither", std::nullopt, false, false, false},
        {"accessory only", std::nullopt, true, true, false},
        {"empty title", QString(), false, true, true},
        {"title", QStringLiteral("Панель"), false, true, true},
    };
    for (const Case& c : cases) {
        auto* accessory = c.accessory ? new QLabel(QStringLiteral("Сбросить")) : nullptr;
        SettingsCard card(c.title, std::nullopt, accessory);
        card.addRow(new SettingRow(QStringLiteral("Строка")));
        layOut(card);
        EXPECT_EQ(card.titleLine() != nullptr, c.line) << c.name;
        EXPECT_EQ(card.titleLabel() != nullptr, c.titleText) << c.name;
        if (!c.line) {
            EXPECT_EQ(card.rows()->y(), 0) << c.name << ": rows start at the top";
        }
        if (c.accessory) {
            // The accessory's place is mapped to the card's own coordinates, since its own
            // geometry is relative to its direct parent. The 1 is there because right() is the
            // last pixel inside.
            EXPECT_EQ(test::geometryIn(accessory, &card).right(),
                card.width() - 1 - orvane::SettingsStyle::kCardLinePadding)
                << c.name;
        }
    }
}

TEST(SettingsCard, DividersStandBetweenRowsInsetFromBothSides)
{
    for (int rows : {1, 3}) {
        SettingsCard card(QStringLiteral("Карточка"));
        for (int i = 0; i < rows; ++i)
            card.addRow(new SettingRow(QStringLiteral("Строка %1").arg(i)));
        layOut(card);
        // These widgets have no meta-object of their own: findChildren cannot tell them apart.
        std::vector<Divider*> dividers;
        for (QWidget* child : card.findChildren<QWidget*>())
            if (auto* divider = dynamic_cast<Divider*>(child))
                dividers.push_back(divider);
        // Dividers stand only between neighbours: one row has none and three rows have two, so
        // none trails after the last row.
        EXPECT_EQ(int(dividers.size()), rows - 1);
        for (Divider* divider : dividers) {
            QRect line = test::geometryIn(divider, card.rows());
            EXPECT_EQ(line.left(), 14);
            // An inset of 14 on the left and the same on the right takes 28 off the width.
            EXPECT_EQ(line.width(), card.rows()->width() - 28);
            EXPECT_EQ(line.height(), 1);
        }
    }
}

TEST(SettingsCard, FooterStandsBelowTheRowsOnlyWhenGiven)
{
    SettingsCard bare(QStringLiteral("Без сноски"));
    bare.addRow(new SettingRow(QStringLiteral("Строка")));
    layOut(bare);
    EXPECT_EQ(bare.footerLabel(), nullptr);
    // Without a footer no space is kept for it: the rows end on the card's last pixel row.
    EXPECT_EQ(bare.rows()->geometry().bottom(), bare.height() - 1);

    SettingsCard withFooter(QStringLiteral("Со сноской"), QStringLiteral("Пояснение под карточкой"));
    withFooter.addRow(new SettingRow(QStringLiteral("Строка")));
    layOut(withFooter);
    ASSERT_NE(withFooter.footerLabel(), nullptr);
    // 1 steps past the last pixel row of the rows, and 8 is the gap above the footer.
    EXPECT_EQ(withFooter.footerLabel()->y(), withFooter.rows()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(withFooter.footerLabel()->font().pixelSize(), 11);
}
