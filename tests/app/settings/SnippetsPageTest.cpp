/*
 * Tests the snippets page with its list, search and editor over a real store in a test database.
 * Most tests stock snippets through the store, act on the page's widgets and then read the result
 * back from the store or from the page's session, which holds the draft being edited. The fixture
 * can make writes to the table fail, which shows how the editor and the row switches recover. The
 * last tests use 120 snippets in an active window, where only some of the rows exist at a time and
 * the focus has to survive rows being made and dropped.
 */
#include "app/settings/SnippetsPage.h"

#include "app/settings/EditorQuestions.h"
#include "app/settings/SnippetEditor.h"
#include "app/settings/SnippetRow.h"
#include "app/settings/TemplateEditor.h"
#include "app/stores/SnippetsStore.h"
#include "base/Json.h"
#include "kit/settings_ui/RowSwitch.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SheetBar.h"
#include "tests/app/settings/EditorTesting.h"
#include "tests/app/settings/ListKeyboard.h"
#include "tests/app/stores/StoreTesting.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace lexora;

namespace {

class SnippetsPageTest : public ::testing::Test {
protected:
    // Each test starts from an empty table, whatever a new storage contains. The members are built
    // by then, so the store can reload.
    SnippetsPageTest() { clear(); }

    std::string stock(const std::string& keyword, const std::string& text = "текст", bool enabled = true)
    {
        Snippet snippet{base::newUUID(), keyword, text, enabled};
        EXPECT_TRUE(store.save(snippet));
        return snippet.id;
    }
    // `count` snippets ";k000", ";k001", … in the store's order, and the page shown in an active
    // window at the settings window's size.
    void stockMany(int count)
    {
        // The ASSERT below needs a function that returns void. When it fails it ends only this
        // helper, not the test that called it.
        for (int i = 0; i < count; ++i)
            stock(keyword(i));
        page.resize(680, 620);
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    static std::string keyword(int index)
    {
        std::string digits = std::to_string(index);
        // Pads to three digits: 7 becomes ";k007" and 119 becomes ";k119". The index must be below
        // 1000, because the number of zeros is unsigned and would wrap round.
        return ";k" + std::string(3 - digits.size(), '0') + digits;
    }
    QScrollBar* scrollBar() const { return page.findChild<QScrollArea*>()->verticalScrollBar(); }
    // Gives null when the snippet has no row at the moment, which in a long list is normal for
    // rows far from the view.
    SnippetRow* madeRow(int index) const
    {
        for (SnippetRow* row : page.rows())
            if (row->snippet().keyword == keyword(index))
                return row;
        return nullptr;
    }
    void clear()
    {
        // The SQL goes round the store, so the store has to reload before it and the page see the
        // empty table.
        f.sql("DELETE FROM \"snippet\"");
        store.reload();
    }
    std::string keywords(const std::vector<Snippet>& snippets) const
    {
        std::string joined;
        for (const Snippet& snippet : snippets)
            joined += (joined.empty() ? "" : ",") + snippet.keyword;
        return joined;
    }
    static void typeKeyword(SnippetEditor* editor, const QString& keyword)
    {
        editor->keywordField()->selectAll();
        test::typeText(editor->keywordField(), keyword);
        // Typing an empty text leaves the old keyword selected but in place; Delete is what clears
        // the field.
        if (keyword.isEmpty())
            QTest::keyClick(editor->keywordField(), Qt::Key_Delete);
    }

    // The order matters: the store works on the storage and the page on the store, and they are
    // destroyed in reverse.
    test::StorageFixture f;
    SnippetsStore store{*f.storage};
    SnippetsPage page{store};
};

} // namespace

TEST_F(SnippetsPageTest, ANewSnippetTakesTheFirstFreeNumber)
{
    struct Case {
        std::vector<std::string> stored;
        const char* keyword;
    };
    // The numbers fit a search that begins one past the count of stored snippets. Two stored begin
    // at 3, and as 3 and 4 are taken the answer is 5; one stored begins at 2, which " ;новый2 "
    // takes, so the answer is 3.
    const Case cases[] = {
        {{}, ";новый1"}, {{";новый3", ";новый4"}, ";новый5"}, {{" ;новый2 "}, ";новый3"}, // compared trimmed
        {{";Новый2"}, ";новый2"}, // case counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // Closes the editor of the case before, so that its snippet is not deleted while still
        // open.
        page.open(std::nullopt);
        clear();
        for (const std::string& keyword : c.stored)
            stock(keyword);
        page.addSnippet();
        ASSERT_TRUE(page.editor());
        const Snippet opened = page.editor()->snippet();
        EXPECT_EQ(opened.keyword, c.keyword);
        EXPECT_EQ(opened.text, "Текст сниппета");
        EXPECT_TRUE(opened.isEnabled);
        // The new snippet is in the store as soon as the editor opens, before anything is saved
        // there.
        EXPECT_EQ(store.all->size(), c.stored.size() + 1);
    }
    EXPECT_EQ(page.editor()->size(), QSize(560, 480));
    page.editor()->bar()->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(page.editor());
    // The two are the ";Новый2" of the last case and the snippet added to it.
    EXPECT_EQ(store.all->size(), 2u) << "cancelling keeps the new snippet";
}

TEST_F(SnippetsPageTest, TextPastedIntoANewSnippetReplacesTheStandInText)
{
    page.addSnippet();
    ASSERT_TRUE(page.editor());
    QApplication::clipboard()->setText("ул. Ленина, 1");
    // The test selects nothing itself, so the editor must open in a state where a paste replaces
    // the whole text.
    page.editor()->textEditor()->textView()->paste();
    EXPECT_EQ(page.editor()->snippet().text, "ул. Ленина, 1");
}

TEST_F(SnippetsPageTest, SearchIgnoresCaseButNotAccents)
{
    stock(";адрес", "ул. Ленина, 1");
    stock(";ещё", "и ещё");
    stock(";cafe", "Café de Flore");
    stock(";подпись", "С уважением");
    struct Case {
        const char* query;
        const char* shown;
    };
    // "ЕЩЁ" finds ";ещё" but "еще" does not, since ё and е count as different letters. "cafe"
    // matches through the keyword and "CAFÉ" through the text, and an e followed by a combining
    // accent equals the single letter é.
    const Case cases[] = {
        {"  АДРЕС ", ";адрес"},
        {"уважением", ";подпись"}, // the text alone
        {"ЕЩЁ", ";ещё"},
        {"еще", ""},
        {"CAFÉ", ";cafe"},
        {"cafe", ";cafe"}, // the keyword
        {"de flore", ";cafe"},
        {"e\u0301 de", ";cafe"}, // a decomposed accent
        {"ленина", ";адрес"},
    };
    page.setQuery(" ");
    EXPECT_EQ(page.visible().size(), 4u) << "blanks list every snippet";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        page.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(keywords(page.visible()), c.shown);
        // A list this short has a row for every visible snippet; long lists do not.
        EXPECT_EQ(page.rows().size(), page.visible().size());
    }
}

TEST_F(SnippetsPageTest, ABlankOrTakenKeywordCannotBeSaved)
{
    stock(";адрес");
    const std::string own = stock(";подпись");
    struct Case {
        const char* keyword;
        bool warning;
        bool canSave;
    };
    // A blank keyword blocks saving without a warning, and a no-break space counts as blank. The
    // warning is for a keyword that another snippet has, compared after trimming but with case: "
    // ;адрес " is taken, ";Адрес" is free.
    const Case cases[] = {
        {"", false, false},
        {" \u00A0 ", false, false},
        {" ;адрес ", true, false},
        {";Адрес", false, true},
        {";подпись", false, true}, // its own stored keyword
        {";подпись2", false, true},
    };
    page.open(own);
    SnippetEditor* editor = page.editor();
    ASSERT_TRUE(editor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        typeKeyword(editor, QString::fromUtf8(c.keyword));
        // The draft keeps the keyword exactly as typed, with its spaces; trimming belongs to the
        // comparison.
        EXPECT_EQ(page.session().draft.get()->keyword, c.keyword);
        EXPECT_EQ(!editor->keywordRow()->warningLabel()->isHidden(), c.warning);
        EXPECT_EQ(editor->bar()->saveButton()->isEnabled(), c.canSave);
        EXPECT_EQ(page.canSaveDraft(), c.canSave);
    }

    typeKeyword(editor, ";адрес");
    // The draft is changed but cannot be saved, so the question must not offer to save it.
    editor->bar()->cancelButton()->click();
    ASSERT_TRUE(page.saveQuestion());
    EXPECT_EQ(page.saveQuestion()->text().toStdString(), "Сохранить изменения в «;адрес»?");
    EXPECT_FALSE(EditorQuestions::button(page.saveQuestion(), "Сохранить")) << "only discard or cancel";
    EXPECT_EQ(page.saveQuestion()->buttons().size(), 2);
    test::click(page.saveQuestion(), "Отмена");
    EXPECT_EQ(page.editor(), editor);
}

// The editor opens with the keyboard in its keyword, not on «Удалить…», and a screen reader names
// its fields; the bar's buttons come after the fields.
TEST_F(SnippetsPageTest, TheEditorOpensInItsNamedKeywordField)
{
    page.open(stock(";адрес"));
    SnippetEditor* editor = page.editor();
    ASSERT_TRUE(editor);
    // The focus can be read reliably only once the editor's window is active.
    QApplication::setActiveWindow(editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus, editor->keywordField()) << (focus ? focus->metaObject()->className() : "nothing");
    auto name = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
    EXPECT_EQ(name(editor->keywordField()), "Ключевое слово");
    EXPECT_EQ(name(editor->textEditor()->textView()), "Текст");
    // Shift+Tab from the first field wraps round to the bar's buttons.
    QTest::keyClick(editor->keywordField(), Qt::Key_Backtab);
    EXPECT_TRUE(editor->bar()->isAncestorOf(QApplication::focusWidget()));
    editor->bar()->cancelButton()->click();
}

TEST_F(SnippetsPageTest, TrickyCharactersSurviveOpeningAndTyping)
{
    // A no-break space, a line separator and a CR LF pair: Qt's plain text gives the first two
    // back as an ordinary space and a newline, so simply reading the widget back would change the
    // stored text.
    const std::string tricky = "Привет,\u00A0мир\u2028вторая\r\nтретья";
    const std::string id = stock(";sig", tricky);
    page.open(id);
    page.editor()->bar()->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(page.saveQuestion()) << "opened and cancelled: nothing to ask";
    EXPECT_FALSE(page.editor());

    page.open(id);
    QPlainTextEdit* text = page.editor()->textEditor()->textView();
    // Puts the "!" after the existing text, as the comparison at the end expects.
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, "!");
    EXPECT_TRUE(page.session().isDirty());
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_FALSE(page.session().isDirty()) << "typed and deleted: clean again";
    QTest::keyClicks(text, "!");
    page.editor()->bar()->saveButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(page.editor());
    // Only the typed character is added, and the special characters are stored as they were.
    EXPECT_EQ(store.all->front().text, tricky + "!");
}

TEST_F(SnippetsPageTest, AFailedSaveKeepsTheEditorAndItsEdits)
{
    const std::string id = stock(";адрес");
    page.open(id);
    SnippetEditor* editor = page.editor();
    typeKeyword(editor, ";дом");
    f.refuseWrites("snippet");
    editor->bar()->saveButton()->click();
    QApplication::processEvents();
    // The very same editor must remain, with its failure line visible and the draft unchanged.
    ASSERT_EQ(page.editor(), editor);
    EXPECT_FALSE(editor->failureLine()->isHidden());
    EXPECT_EQ(page.session().draft.get()->keyword, ";дом");

    f.allowWrites("snippet");
    editor->bar()->cancelButton()->click();
    // With writes allowed again, saving from the question succeeds and closes the editor, so the
    // earlier failure leaves nothing blocked.
    test::click(page.saveQuestion(), "Сохранить");
    EXPECT_FALSE(page.editor());
    EXPECT_EQ(store.all->front().keyword, ";дом");
}

TEST_F(SnippetsPageTest, DeletingFromTheEditorAsksWithTheStoredKeyword)
{
    const std::string id = stock(";адрес");
    stock(";подпись");
    page.open(id);
    typeKeyword(page.editor(), ";дом");
    page.editor()->deleteButton()->click();
    ASSERT_TRUE(page.deleteQuestion());
    // The draft already says ";дом", but the question names the keyword in the store, the one the
    // user knows the snippet by in the list.
    EXPECT_EQ(page.deleteQuestion()->text().toStdString(), "Удалить сниппет «;адрес»?");
    test::click(page.deleteQuestion(), "Отмена");
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.session().draft.get()->keyword, ";дом") << "dismissed: the draft stays";

    page.editor()->deleteButton()->click();
    test::click(page.deleteQuestion(), "Удалить");
    EXPECT_FALSE(page.editor());
    // The draft was still changed, yet deleting the snippet must not lead to a question about
    // saving it.
    EXPECT_FALSE(page.saveQuestion());
    EXPECT_EQ(keywords(store.all.get()), ";подпись");
}

TEST_F(SnippetsPageTest, RowsPreviewOneLineAndSwitchAtOnce)
{
    struct Case {
        const char* text;
        const char* preview;
    };
    // Each newline becomes one space and nothing is trimmed or merged: in the last case a newline
    // and two spaces give three in front, and two spaces and two newlines give four behind.
    const Case cases[] = {
        {"первая\nвторая", "первая вторая"},
        {"одна строка", "одна строка"},
        {"\n  два  \n\n", "   два    "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnippetRow::preview(c.text), c.preview) << c.text;

    stock(";выкл", "текст", false);
    ASSERT_EQ(page.rows().size(), 1u);
    SnippetRow* row = page.rows()[0];
    // A snippet that is switched off has its label at half opacity, while the switch beside it
    // stays undimmed because it can still be used.
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(row->label()->graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.5);
    EXPECT_FALSE(row->enabledSwitch()->graphicsEffect());

    row->enabledSwitch()->click();
    QApplication::processEvents();
    EXPECT_TRUE(store.all->front().isEnabled);
    // The row is fetched again, since the page may have replaced its rows after the store changed.
    page.rows()[0]->enabledSwitch()->click();
    QApplication::processEvents();
    EXPECT_FALSE(store.all->front().isEnabled);
    EXPECT_FALSE(page.editor()) << "the switch opens nothing";

    page.rows()[0]->label()->click();
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->snippet().keyword, ";выкл");
}

TEST_F(SnippetsPageTest, ARowSwitchFlippedByTheKeyboardKeepsTheFocus)
{
    stock(";один");
    stock(";два");
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.rows()[1]->enabledSwitch()->setFocus();
    // Sent to the window and not to the switch, so it reaches whatever has the focus, as a real
    // key press does.
    QTest::keyClick(page.windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(store.all->at(1).isEnabled);
    // Compared with the row that exists now: if the page rebuilt it, the focus must have moved to
    // the new switch.
    ASSERT_EQ(QApplication::focusWidget(), page.rows()[1]->enabledSwitch());
    QTest::keyClick(page.windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(store.all->at(1).isEnabled);
}

TEST_F(SnippetsPageTest, ARefusedSwitchGoesBackToTheStoredValue)
{
    stock(";один");
    f.refuseWrites("snippet");
    page.rows()[0]->enabledSwitch()->click();
    EXPECT_TRUE(store.all->front().isEnabled);
    // No events are processed after the click, so the switch must already be back when click()
    // returns.
    EXPECT_TRUE(page.rows()[0]->enabledSwitch()->isChecked());
}

// A long list shown in a window: only the rows near the view exist, each named for screen readers
// by its keyword, and Tab walks every row's two controls in list order, each scrolled into view.
TEST_F(SnippetsPageTest, TabWalksEveryRowOfALongListInOrder)
{
    constexpr int kCount = 120;
    stockMany(kCount);
    test::ListKeyboard keys{page};
    EXPECT_LT(page.rows().size(), 30u);
    for (SnippetRow* row : page.rows())
        EXPECT_EQ(keys.accessibleName(row).toStdString(), row->snippet().keyword);

    // Starts on the button before the list, so the first Tab has to land on the first row.
    page.findChild<QWidget*>("addSnippet")->setFocus(Qt::TabFocusReason);
    // Each row has two stops, so step / 2 is the row and an even step is its label. Step 7, for
    // instance, is the switch of ";k003", and step 239, the last, the switch of ";k119".
    for (int step = 0; step < 2 * kCount; ++step) {
        SCOPED_TRACE(step);
        QWidget* focus = keys.press(Qt::Key_Tab);
        auto* row = keys.rowOf<SnippetRow>(focus);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->snippet().keyword, keyword(step / 2));
        EXPECT_EQ(focus->objectName(), step % 2 == 0 ? "snippetOpen" : "snippetEnabled");
        EXPECT_TRUE(keys.inView(focus));
        EXPECT_EQ(keys.accessibleName(row).toStdString(), keyword(step / 2));
        // Checked at every step, so rows left behind must be dropped as new ones are made.
        ASSERT_LT(page.rows().size(), 30u);
    }
    // From the last switch the way back leads first to the label of the same row and then to the
    // row above it.
    QWidget* back = keys.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(back->objectName(), "snippetOpen");
    EXPECT_EQ(keys.rowOf<SnippetRow>(back)->snippet().keyword, keyword(kCount - 1));
    back = keys.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(keys.rowOf<SnippetRow>(back)->snippet().keyword, keyword(kCount - 2));
}

// The focused row stays while it is scrolled away, and Tab goes on from it to the next row.
TEST_F(SnippetsPageTest, AFocusedRowScrolledAwayKeepsTheFocusAndTabGoesOnFromIt)
{
    stockMany(120);
    test::ListKeyboard keys{page};
    // The focus is what keeps row 3 in existence once the list is scrolled to its end.
    madeRow(3)->enabledSwitch()->setFocus(Qt::TabFocusReason);
    scrollBar()->setValue(scrollBar()->maximum());
    ASSERT_TRUE(madeRow(119)) << "the rows at the bottom are made";
    ASSERT_TRUE(madeRow(3));
    EXPECT_EQ(QApplication::focusWidget(), madeRow(3)->enabledSwitch());
    EXPECT_FALSE(madeRow(60)) << "rows far from the view and the focus are not";

    QWidget* focus = keys.press(Qt::Key_Tab);
    // Row 4 follows the focused row in the list, although the view is at the other end; it must be
    // made and scrolled to.
    EXPECT_EQ(keys.rowOf<SnippetRow>(focus)->snippet().keyword, keyword(4));
    EXPECT_TRUE(keys.inView(focus));
}

// Keys on a row far down the list: Space flips its switch and keeps the focus there, Space on its
// label opens its snippet, and the menu key offers "Удалить…" for it.
TEST_F(SnippetsPageTest, KeysWorkOnARowFarDownTheList)
{
    stockMany(120);
    test::ListKeyboard keys{page};
    scrollBar()->setValue(scrollBar()->maximum());
    ASSERT_TRUE(madeRow(110));
    madeRow(110)->enabledSwitch()->setFocus(Qt::TabFocusReason);
    keys.press(Qt::Key_Space);
    EXPECT_FALSE(store.all->at(110).isEnabled);
    // Looked up again after the switch was flipped, since the row may be a new object by then.
    ASSERT_TRUE(madeRow(110));
    EXPECT_EQ(QApplication::focusWidget(), madeRow(110)->enabledSwitch());
    EXPECT_TRUE(keys.inView(madeRow(110)));

    keys.press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), madeRow(110)->label());
    keys.press(Qt::Key_Space);
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->snippet().keyword, keyword(110));
    // Closes the editor. The page's window has to become active again before its rows can take the
    // focus.
    page.open(std::nullopt);
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    madeRow(110)->label()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), madeRow(110)->label());
    keys.pressMenuKey();
    // The menu is open while the test goes on, so it is found as the active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAction* remove = menu->actions().last();
    EXPECT_EQ(remove->text(), "Удалить…");
    // Triggering the action does not close the menu, so it is closed separately. The page then
    // holds the snippet as a pending delete.
    remove->trigger();
    menu->close();
    ASSERT_TRUE(page.pendingDelete());
    EXPECT_EQ(page.pendingDelete()->keyword, keyword(110));
}
