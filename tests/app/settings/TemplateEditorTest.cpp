/*
 * Types, clicks and moves the cursor in a TemplateEditor's text view and checks that the text it
 * hands back is exact, down to no-break spaces and mixed line endings. Positions are counted in
 * the document, where a CR LF is one character, while text() and textEdited carry the original
 * characters. Tests take a new editor from snippetEditor(), select with moveCursor() and read
 * highlighted tokens with marked(). The theme test changes the application palette, which widgets
 * share, and sets the saved one again at its end.
 */
#include "app/settings/TemplateEditor.h"
#include "app/settings/ContentDrafts.h"
#include "app/stores/SnippetsStore.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "tests/app/stores/StoreTesting.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lexora;

namespace {

// U+00A0, U+2028 and CR LF: characters the plain-text view would change if it were read whole.
const std::string kTricky = "Привет,\u00A0мир\u2028вторая\r\nтретья\rчетвёртая";

std::unique_ptr<TemplateEditor> snippetEditor()
{
    auto editor = std::make_unique<TemplateEditor>(promptVariablesForSnippets(), false, 140);
    editor->resize(560, 300);
    return editor;
}

// Selects from position + anchorOffset to position and leaves the cursor at position. Position 9
// with offset -1 selects the one character at 8; offset 0 selects nothing.
void moveCursor(QPlainTextEdit* view, int position, int anchorOffset = 0)
{
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(position + anchorOffset);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

// The marked spans of the document as "start+length" in document positions.
std::vector<std::string> marked(QPlainTextEdit* view)
{
    // The marks are extra formats on the block layouts, not part of the document's own character
    // formats. Range starts count from the block, so the block position is added: a token opening
    // a block at position 2 comes out as "2+7", not "0+7".
    std::vector<std::string> spans;
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            spans.push_back(
                std::to_string(block.position() + range.start) + "+" + std::to_string(range.length));
    return spans;
}

} // namespace

TEST(TemplateEditor, AnUntouchedSnippetStaysCleanAndTypingKeepsItsCharacters)
{
    test::StorageFixture f;
    SnippetsStore store(*f.storage);
    Snippet stored{"AAAAAAAA-0000-0000-0000-000000000001", "sig", kTricky, true};
    ASSERT_TRUE(store.save(stored));
    auto drafts = makeSnippetDrafts(store);
    drafts.openDirectly(stored.id);

    auto editor = snippetEditor();
    // Connected before setText(), so a signal raised while loading would copy altered text into
    // the draft and make it dirty.
    QObject::connect(editor.get(), &TemplateEditor::textEdited, [&](const std::string& text) {
        Snippet edited = *drafts.draft.get();
        edited.text = text;
        drafts.draft.set(edited);
    });
    editor->setText(drafts.draft.get()->text);
    EXPECT_EQ(editor->text(), kTricky);
    // Asking for no snippet leaves the current one; a clean draft closes at once, so it has to be
    // opened again below.
    drafts.request(std::nullopt);
    EXPECT_FALSE(drafts.isAskingToSave()) << "opened and cancelled: nothing to ask";
    EXPECT_FALSE(drafts.draft.get());

    drafts.openDirectly(stored.id);
    editor->setText(drafts.draft.get()->text);
    editor->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textView(), "!");
    ASSERT_TRUE(drafts.isDirty());
    ASSERT_TRUE(drafts.saveAndClose([&](const Snippet& s) { return store.save(s); }));
    EXPECT_EQ(drafts.draft.get(), std::nullopt);
    // Opened afresh, the draft shows what the store saved and not what the editor held.
    drafts.openDirectly(stored.id);
    EXPECT_EQ(drafts.draft.get()->text, kTricky + "!") << "as stored";
}

// The view has one kind of line break, so the editor must carry each keystroke over to the
// matching span of the original text. Rewriting the text from the view would turn the untouched CR
// LF and CR into line feeds.
TEST(TemplateEditor, EditsTouchOnlyTheirOwnSpan)
{
    // Document positions: "a\u00A0b" 0-2, U+2028 3 (inside the line), "c" 4, break 5 (CR LF), "d" 6,
    // break 7 (CR), "e" 8.
    const std::string text = "a\u00A0b\u2028c\r\nd\re";
    struct Case {
        const char* name;
        int position;
        int selected; // characters selected before the cursor
        std::vector<int> keys;
        const char* typed;
        std::string expected;
    };
    // In the last case position 8 with 4 selected covers positions 4 to 7, that is "c", CR LF, "d"
    // and CR, and "y" takes their place. The Backspace case removes one document position but both
    // characters of the CR LF.
    const Case cases[] = {
        {"type at the start", 0, 0, {}, "x", "xa\u00A0b\u2028c\r\nd\re"},
        {"type after a CR LF", 6, 0, {}, "x", "a\u00A0b\u2028c\r\nxd\re"},
        {"type before a CR", 7, 0, {}, "x", "a\u00A0b\u2028c\r\ndx\re"},
        {"join across a CR LF", 6, 0, {Qt::Key_Backspace}, "", "a\u00A0b\u2028cd\re"},
        {"a new line is a line feed", 5, 0, {Qt::Key_Return}, "", "a\u00A0b\u2028c\r\n\nd\re"},
        {"replace a selection across breaks", 8, 4, {}, "y", "a\u00A0b\u2028ye"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = snippetEditor();
        editor->setText(text);
        QSignalSpy edited(editor.get(), &TemplateEditor::textEdited);
        moveCursor(editor->textView(), c.position, -c.selected);
        for (int key : c.keys)
            QTest::keyClick(editor->textView(), Qt::Key(key));
        QTest::keyClicks(editor->textView(), c.typed);
        EXPECT_EQ(editor->text(), c.expected);
        EXPECT_GE(edited.count(), 1);
    }
}

TEST(TemplateEditor, SettingTheSameTextKeepsCursorAndUndo)
{
    auto editor = snippetEditor();
    QSignalSpy edited(editor.get(), &TemplateEditor::textEdited);
    editor->setText("Дата: ");
    EXPECT_EQ(edited.count(), 0) << "a text from outside is not an edit";
    editor->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->textView(), "1");
    moveCursor(editor->textView(), 2, -1);

    // Replacing a plain-text document's content wholesale clears its undo history and cursor, so
    // equal text has to leave the document alone.
    editor->setText(editor->text());
    EXPECT_TRUE(editor->textView()->document()->isUndoAvailable());
    EXPECT_EQ(editor->textView()->textCursor().selectionStart(), 1);
    EXPECT_EQ(editor->textView()->textCursor().position(), 2);

    // The new text has length 2, so the selection from 1 to 2 just fits; "Д" below has length 1,
    // so a cursor at 2 can't be kept.
    editor->setText("Да");
    EXPECT_EQ(editor->textView()->textCursor().selectionStart(), 1)
        << "a selection that still fits comes back";
    moveCursor(editor->textView(), 2);
    editor->setText("Д");
    EXPECT_LE(editor->textView()->textCursor().position(), 1) << "one that ends past the text is dropped";
    EXPECT_EQ(edited.count(), 1);
}

TEST(TemplateEditor, AChipReplacesTheSelectionAndCanBeUndone)
{
    auto editor = snippetEditor();
    editor->show();
    editor->setText("Сегодня X.");
    moveCursor(editor->textView(), 9, -1);
    auto* chip = editor->findChild<QToolButton*>("{Дата}");
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(editor->text(), "Сегодня {Дата}.");
    EXPECT_EQ(marked(editor->textView()), std::vector<std::string>{"8+6"});

    // A single undo has to take back both the removal of the "X" and the insertion, so the chip
    // must make them one undo step.
    editor->textView()->undo();
    EXPECT_EQ(editor->text(), "Сегодня X.");
    EXPECT_TRUE(marked(editor->textView()).empty());
}

TEST(TemplateEditor, MarksOfferedTokensExactly)
{
    // Tokens match with their braces and exact case. Two adjacent ones of 6 characters give a run
    // of 12. In the last case {Время} takes positions 2 to 8 and the space 9, so the next token
    // starts at 10.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"{Дата}", {"0+6"}},
        {"{Дата}{Дата}", {"0+12"}}, // both, as one run
        {"{дата}", {}},
        {"Дата} {Дата", {}},
        {"{Приложение}", {}}, // not offered by the snippet editor
        {"a\n{Время} {Буфер обмена}", {"2+7", "10+14"}},
    };
    for (const auto& [text, expected] : cases) {
        auto editor = snippetEditor();
        editor->setText(text);
        auto spans = marked(editor->textView());
        // stoi() stops at the plus sign, so spans sort by start position; as strings, "10+14"
        // would come before "2+7".
        std::sort(spans.begin(), spans.end(),
            [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
        EXPECT_EQ(spans, expected) << text;
    }
}

TEST(TemplateEditor, EscapeAsksToCancelInsteadOfClosing)
{
    auto editor = snippetEditor();
    QSignalSpy cancel(editor.get(), &TemplateEditor::cancelRequested);
    QTest::keyClick(editor->textView(), Qt::Key_Escape);
    EXPECT_EQ(cancel.count(), 1);
}

// The chips and the tokens in the text read on their tint (4.5:1) in light and dark themes, also
// where the theme's accent is a deep blue that barely differs from a dark page.
TEST(TemplateEditor, ChipsAndTokensReadOnTheirTintInEveryTheme)
{
    struct Theme {
        const char* name;
        QColor base, text, accent;
    };
    const Theme themes[] = {
        {"light", Qt::white, QColor(0x1D, 0x1D, 0x1F), QColor(0x00, 0x7A, 0xFF)},
        {"dark, bright accent", QColor(0x28, 0x28, 0x28), QColor(0xEC, 0xEC, 0xEC), QColor(0x0A, 0x84, 0xFF)},
        {"dark, deep accent", QColor(0x2D, 0x2D, 0x2D), QColor(0xEE, 0xEE, 0xEC), QColor(0x15, 0x53, 0x9E)},
    };
    const QPalette before = QApplication::palette();
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.name);
        // Each theme starts from the saved palette, so a colour set for one theme doesn't carry
        // over to the next.
        QPalette palette = before;
        palette.setColor(QPalette::Base, theme.base);
        palette.setColor(QPalette::Window, theme.base);
        palette.setColor(QPalette::WindowText, theme.text);
        palette.setColor(QPalette::Text, theme.text);
        palette.setColor(QPalette::ButtonText, theme.text);
        palette.setColor(QPalette::Highlight, theme.accent);
        QApplication::setPalette(palette);
        auto editor = snippetEditor();
        // The editor lies on a card of the page.
        const QColor card = orvane::SettingsStyle::composited(orvane::SettingsStyle::cardFill(palette), theme.base);

        const auto chips = editor->findChild<QWidget*>("templateChips")->findChildren<QToolButton*>();
        ASSERT_EQ(chips.size(), 3);
        for (QToolButton* chip : chips) {
            // The editor isn't shown here, so the chip must be polished by hand before its palette
            // is read.
            chip->ensurePolished();
            const QColor text = chip->palette().color(chip->foregroundRole());
            // Fills may be translucent and contrast needs opaque colours, so the chip's tint is
            // laid over the card, itself laid over the page.
            const QColor ground = orvane::SettingsStyle::composited(chip->palette().color(QPalette::Window), card);
            EXPECT_GE(orvane::SettingsStyle::contrastRatio(text, ground), 4.5)
                << chip->text().toStdString() << ": " << text.name().toStdString() << " on "
                << ground.name().toStdString();
        }

        editor->setText("{Дата}");
        QTextBlock block = editor->textView()->document()->begin();
        ASSERT_FALSE(block.layout()->formats().isEmpty());
        const QTextCharFormat token = block.layout()->formats().front().format;
        const QColor ground = orvane::SettingsStyle::composited(token.background().color(), card);
        EXPECT_GE(orvane::SettingsStyle::contrastRatio(token.foreground().color(), ground), 4.5)
            << token.foreground().color().name().toStdString() << " on " << ground.name().toStdString();
    }
    QApplication::setPalette(before);
}
