/*
 * Lays out setting rows at a fixed width and checks padding, gaps and centring to the pixel, then
 * checks which changes a toggle row reports. Every row goes through layOut first, because
 * positions mean nothing until the layout has run.
 */
#include "kit/settings_ui/SettingRow.h"

#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/ToggleRow.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QLayout>
#include <QTest>

using orvane::PillButton;
using orvane::SettingRow;
using orvane::ToggleRow;

namespace {

// Wrapped text makes the height depend on the width, so heightForWidth is preferred; a result of 0
// or less means there is none and the size hint is used. Flushing posted events and activating the
// layout makes the positions final before the caller reads them.
void layOut(QWidget& row, int width)
{
    row.resize(width, row.heightForWidth(width) > 0 ? row.heightForWidth(width) : row.sizeHint().height());
    row.show();
    QApplication::sendPostedEvents();
    row.layout()->activate();
}

} // namespace

TEST(SettingRow, KeepsItsPaddingAndMinimumHeight)
{
    auto* control = new PillButton(QStringLiteral("Изменить"));
    SettingRow row(QStringLiteral("Заголовок"), std::nullopt, std::nullopt, control);
    layOut(row, 420);
    EXPECT_GE(row.height(), 44);
    EXPECT_EQ(row.titleLabel()->x(), 14);
    EXPECT_EQ(row.titleLabel()->font().pixelSize(), 13);
    // QRect::right() is the last pixel inside, one less than left plus width, so a padding of 14
    // in a 420 wide row ends the control at 405.
    EXPECT_EQ(control->geometry().right(), 420 - 1 - 14);
    EXPECT_EQ(control->geometry().center().y(), row.rect().center().y());
    EXPECT_EQ(row.subtitleLabel(), nullptr);
    EXPECT_EQ(row.warningLabel(), nullptr);
}

TEST(SettingRow, SubtitleStandsAboveTheWarning)
{
    SettingRow row(QStringLiteral("Ключ"), QStringLiteral("Хранится в хранилище паролей"),
        QStringLiteral("Ключ не проверен"));
    layOut(row, 420);
    ASSERT_NE(row.subtitleLabel(), nullptr);
    ASSERT_NE(row.warningLabel(), nullptr);
    // bottom() is the title's last pixel row: 1 steps below it and 2 is the gap.
    EXPECT_EQ(row.subtitleLabel()->y(), row.titleLabel()->geometry().bottom() + 1 + 2);
    EXPECT_LT(row.subtitleLabel()->y(), row.warningLabel()->y());
    EXPECT_EQ(row.warningLabel()->property("settingsRole").toString(), QStringLiteral("warning"));
    EXPECT_EQ(row.subtitleLabel()->property("settingsRole").toString(), QStringLiteral("secondary"));
    EXPECT_EQ(row.warningLabel()->font().pixelSize(), 11);
}

TEST(SettingRow, LongSubtitleWrapsAndTheControlStaysCentred)
{
    auto* control = new PillButton(QStringLiteral("Проверить"));
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral("Очень длинное пояснение к настройке ");
    SettingRow row(QStringLiteral("Заголовок"), longText, std::nullopt, control);
    layOut(row, 420);
    int oneLine = row.subtitleLabel()->fontMetrics().height();
    // More than two line heights proves that the text wrapped and was given room, not cut.
    EXPECT_GT(row.subtitleLabel()->height(), 2 * oneLine);
    EXPECT_GT(row.height(), 44);
    // Halving an odd height rounds, so the centres may differ by one pixel.
    EXPECT_NEAR(control->geometry().center().y(), row.rect().center().y(), 1);
    EXPECT_GE(row.height(), row.subtitleLabel()->geometry().bottom() + 10);
}

TEST(ToggleRow, TellsFlipsButNotItsOwnerSets)
{
    std::vector<bool> told;
    ToggleRow row(QStringLiteral("Звук"), std::nullopt, false, [&](bool on) { told.push_back(on); });
    layOut(row, 420);
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_TRUE(row.isOn());
    row.setOn(false);
    EXPECT_FALSE(row.isOn());
    // Only the click is told. setOn(false) stays silent, so an owner that copies its state into
    // the row does not hear its own change back.
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_EQ(row.toggle()->accessibleName(), QStringLiteral("Звук"));
}
