/*
 * Checks which clicks run a row's action, where its title sits, and how dimming and a subtitle
 * show in its labels.
 */
#include "kit/settings_ui/IconRow.h"

#include "kit/settings_ui/RowSwitch.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QLabel>
#include <QLayout>
#include <QTest>

TEST(IconRow, ClickAnywhereOnTheLabelRunsItsActionButNotOnTheControls)
{
    for (bool tappable : {true, false}) {
        int taps = 0;
        // In the second pass this stays an empty function, which the row must take as not tappable
        // and must not call.
        std::function<void()> onTap;
        if (tappable)
            onTap = [&] { ++taps; };
        orvane::IconRow row(QStringLiteral("Перевести"), "globe", Qt::blue, false, std::nullopt, onTap);
        auto* toggle = new orvane::RowSwitch(true);
        row.addTrailing(toggle);
        row.resize(500, 44);
        row.show();
        // Positions are read and clicked right below, so pending events and the layout have to be
        // finished first.
        QApplication::sendPostedEvents();
        row.layout()->activate();
        EXPECT_GE(row.height(), 44);
        // The title's geometry is relative to the label, so the label's own y is added to compare
        // it with the row's centre.
        EXPECT_EQ(row.titleLabel()->geometry().center().y() + row.label()->y(), row.rect().center().y());

        // The free room between the title and the controls belongs to the label.
        QPoint gap(row.label()->width() - 5, row.label()->height() / 2);
        QTest::mouseClick(row.label(), Qt::LeftButton, {}, gap);
        QTest::mouseClick(toggle, Qt::LeftButton);
        // Both clicks have happened by now, so a count of 1 means that the one on the switch did
        // not run the row's action as well. The switch started on and its click turned it off,
        // tappable row or not.
        EXPECT_EQ(taps, tappable ? 1 : 0);
        EXPECT_FALSE(toggle->isChecked());
        EXPECT_EQ(row.isTappable(), tappable);
    }
}

TEST(IconRow, DimmedChangesOnlyTheTitle)
{
    orvane::IconRow dimmed(QStringLiteral("Выключено"), "star", Qt::red, true);
    orvane::IconRow plain(QStringLiteral("Включено"), "star", Qt::red, false, QStringLiteral("пояснение"));
    // The look is read from a property, so no colours need comparing.
    EXPECT_EQ(dimmed.titleLabel()->property("settingsRole").toString(), QStringLiteral("secondary"));
    EXPECT_EQ(plain.titleLabel()->property("settingsRole").toString(), QStringLiteral("title"));
    EXPECT_EQ(dimmed.subtitleLabel(), nullptr);
    ASSERT_NE(plain.subtitleLabel(), nullptr);
}
