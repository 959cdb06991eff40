/*
 * Types into a search field and checks that its clear button follows the text and that onChange
 * hears of typed and cleared text alike.
 */
#include "kit/settings_ui/SearchField.h"

#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

TEST(SearchField, ClearButtonShowsWhileThereIsAnyText)
{
    orvane::SearchField field(QStringLiteral("Поиск"));
    std::vector<QString> told;
    field.onChange = [&](const QString& text) { told.push_back(text); };
    field.show();
    EXPECT_FALSE(field.clearButton()->isVisible());
    EXPECT_EQ(field.height(), 28);

    test::typeText(field.edit(), QStringLiteral("  "));
    EXPECT_TRUE(field.clearButton()->isVisible()) << "spaces count as text";
    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(field.text(), QString());
    EXPECT_FALSE(field.clearButton()->isVisible());
    // Clearing by the button reports an empty string through onChange, so a caller that filters by
    // it goes back to the full list.
    EXPECT_EQ(told.back(), QString());

    test::typeText(field.edit(), QStringLiteral("ёж"));
    EXPECT_EQ(told.back(), QStringLiteral("ёж"));
    EXPECT_TRUE(field.clearButton()->isVisible());
}
