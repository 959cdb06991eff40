/*
 * Checks how the editor's height follows its text at a fixed width, and how the placeholder and
 * onChange respond to typing and to setText(). Most heights are compared with each other or with
 * the font's line spacing, because their absolute values depend on the font.
 */
#include "kit/settings_ui/GrowingTextEditor.h"

#include "tests/kit/settings_ui/SettingsUiFixture.h"

#include <QTextEdit>

using orvane::GrowingTextEditor;

namespace {

constexpr int kWidth = 300;

// Makes a new editor for each measurement and never shows it, so no earlier text or size can
// affect the result.
int heightOf(const QString& text, std::optional<int> maxHeight = std::nullopt)
{
    GrowingTextEditor editor(text, QStringLiteral("Текст"), maxHeight);
    return editor.heightForWidth(kWidth);
}

} // namespace

TEST(GrowingTextEditor, GrowsLineByLine)
{
    int line = QFontMetrics(orvane::SettingsStyle::font(12)).lineSpacing();
    int empty = heightOf(QString());
    EXPECT_GE(empty, line + 6 + 8) << "an empty editor is one line high";
    EXPECT_EQ(heightOf(QStringLiteral("а")), empty);
    EXPECT_GT(heightOf(QStringLiteral("а\n")), empty) << "a trailing line feed adds a line";
    EXPECT_EQ(heightOf(QStringLiteral("а\n")), heightOf(QStringLiteral("а\nб")));
    QString longText = QString(QStringLiteral("слово ")).repeated(200);
    EXPECT_GT(heightOf(longText), 200) << "without a maximum it grows without limit";
    // The maximum limits the text part only: the whole editor comes out at 114, with 6 + 8 on top
    // of the 100.
    EXPECT_EQ(heightOf(longText, 100), 100 + 6 + 8);
}

TEST(GrowingTextEditor, PlaceholderShowsUntilTheFirstCharacter)
{
    GrowingTextEditor editor(QString(), QStringLiteral("Введите текст"));
    std::vector<QString> told;
    editor.onChange = [&](const QString& text) { told.push_back(text); };
    EXPECT_TRUE(editor.showsPlaceholder());
    EXPECT_EQ(editor.editor()->placeholderText(), QStringLiteral("Введите текст"));
    editor.show();
    editor.editor()->setFocus();
    test::typeText(editor.editor(), QStringLiteral("Эй"));
    EXPECT_FALSE(editor.showsPlaceholder());
    EXPECT_EQ(editor.text(), QStringLiteral("Эй"));
    // The test must stop here if nothing was reported, because back() on an empty vector is
    // undefined. Only the last report is compared, so the number of calls while typing is left
    // open.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), QStringLiteral("Эй"));

    told.clear();
    editor.setText(QStringLiteral("задано"));
    EXPECT_TRUE(told.empty()) << "the caller's own set is not echoed";
}
