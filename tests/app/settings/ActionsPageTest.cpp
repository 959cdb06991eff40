/*
 * Drives the actions page together with its editor sheet, its questions and a real store over
 * fixture storage. Tests stock the store with titled actions, act through rows, menus, buttons or
 * keys, and then compare the page's draft with what the store holds. The draft and the stored
 * action are separate: edits stay in the draft until a save, while drops, row switches and menu
 * copies reach the store at once. Storage can be told to refuse writes, which shows what the page
 * does when a save fails.
 */
#include "app/settings/ActionsPage.h"

#include "app/settings/ActionEditor.h"
#include "app/settings/ActionRow.h"
#include "app/settings/EditorQuestions.h"
#include "app/settings/TemplateEditor.h"
#include "app/stores/ActionsStore.h"
#include "base/Json.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/RowSwitch.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SheetBar.h"
#include "kit/settings_ui/ToggleRow.h"
#include "tests/app/settings/EditorTesting.h"
#include "tests/app/settings/ListKeyboard.h"
#include "tests/app/stores/StoreTesting.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace lexora;

namespace {

const std::vector<LLMModel> kModels = {{"fast", "Быстрая", ""}, {"smart", "Умная", ""}};

// Action ids by title.
using Ids = std::map<std::string, std::string>;

class ActionsPageTest : public ::testing::Test {
protected:
    ActionsPageTest()
    {
        // The delete goes past the store, so the reload is needed to bring its list in line with
        // the emptied table.
        f.sql("DELETE FROM \"action\"");
        store.reload();
    }

    // Stores actions with these titles in this order; their ids are kept by title.
    void stock(const std::vector<std::string>& titles, const std::vector<int64_t>& orders = {})
    {
        for (size_t i = 0; i < titles.size(); ++i) {
            AIAction action;
            action.id = base::newUUID();
            action.title = titles[i];
            action.prompt = "Сделай: {Выделенный текст}";
            // Without explicit orders the places count from 1, so three titles get 1, 2 and 3. A
            // given list needs an entry for each title, since it is indexed by the same position.
            action.sortOrder = orders.empty() ? int64_t(i + 1) : orders[i];
            ASSERT_TRUE(store.save(action));
            // Stocking the same title again replaces its id, so lookups by title find the latest
            // action.
            ids[titles[i]] = action.id;
        }
    }
    std::string order() const
    {
        std::string titles;
        // Titles are joined with no separator, so four one-letter actions read as "ABCD" and a
        // move shows as a changed string.
        for (const AIAction& action : store.all.get())
            titles += action.title;
        return titles;
    }
    static std::string titles(const std::vector<AIAction>& actions)
    {
        std::string joined;
        for (const AIAction& action : actions)
            joined += (joined.empty() ? "" : ",") + action.title;
        return joined;
    }
    ActionEditor* openEditor(const std::string& title)
    {
        // The title must have been stocked, since at() throws for an unknown one. It stays the key
        // even after the action is renamed.
        page.open(ids.at(title));
        return page.editor();
    }
    static void typeTitle(ActionEditor* editor, const QString& text)
    {
        editor->titleField()->setFocus();
        // Selecting the old title first makes the typed text replace it instead of adding to it.
        editor->titleField()->selectAll();
        test::typeText(editor->titleField(), text);
    }

    // The order of these members matters: the store is built on the storage and the page on the
    // store, and destruction runs the other way round. The page already exists when the
    // constructor body empties the table.
    test::StorageFixture f;
    ActionsStore store{*f.storage};
    ActionsPage page{store, kModels, nullptr};
    Ids ids;
};

} // namespace

TEST_F(ActionsPageTest, ADropPutsTheDraggedActionInTheTargetsPlace)
{
    struct Case {
        const char* name;
        std::string query;
        std::function<QString(const Ids&)> dropped;
        const char* target;
        bool moved;
        const char* order;
    };
    auto id = [](const char* title) {
        // Returns a function instead of an id, because each case stores new actions with new ids.
        // The lookup has to wait until the drop is made.
        return [title](const Ids& ids) { return QString::fromStdString(ids.at(title)); };
    };
    // The dragged action ends at the index the target had. In ABCD, A dropped on C lands at index
    // 2, giving BCAD, and D dropped on B lands at index 1, giving ADBC. Any query refuses the
    // drop, even one made of blanks.
    const Case cases[] = {
        {"down", "", id("A"), "C", true, "BCAD"},
        {"up", "", id("D"), "B", true, "ADBC"},
        {"next neighbour", "", id("B"), "C", true, "ACBD"},
        {"onto itself", "", id("A"), "A", false, "ABCD"},
        {"lower-case id", "", [](const Ids& ids) { return QString::fromStdString(ids.at("A")).toLower(); },
            "B", true, "BACD"},
        {"while searching", "A", id("A"), "C", false, "ABCD"},
        {"while the search is blanks", "  ", id("A"), "C", false, "ABCD"},
        {"not an id", "", [](const Ids&) { return QStringLiteral("Перевести"); }, "C", false, "ABCD"},
        {"nothing dropped", "", [](const Ids&) { return QString(); }, "C", false, "ABCD"},
        {"an id of no action", "", [](const Ids&) { return QString::fromStdString(base::newUUID()); }, "C",
            false, "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a fresh ABCD, so a move in one case cannot change the order
        // expected in the next.
        f.sql("DELETE FROM \"action\"");
        store.reload();
        stock({"A", "B", "C", "D"});
        page.setQuery(QString::fromStdString(c.query));
        EXPECT_EQ(page.drop(c.dropped(ids), ids[c.target]), c.moved);
        EXPECT_EQ(order(), c.order);
        page.setQuery({});
    }
}

TEST_F(ActionsPageTest, ARowDragsItsIdAndTakesDrops)
{
    stock({"A", "B", "C"});
    auto rows = page.rows();
    ASSERT_EQ(rows.size(), 3u);
    // The caller owns the drag data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(rows[0]->dragData());
    EXPECT_EQ(data->text().toStdString(), ids["A"]);
    // The text form of a UUID has 36 characters: 32 hex digits and 4 hyphens.
    EXPECT_EQ(data->text().size(), 36);

    EXPECT_TRUE(page.rows()[2]->takeDrop(data.get()));
    EXPECT_EQ(order(), "BCA");
}

TEST_F(ActionsPageTest, SearchLooksAtTitlesOnlyIgnoringCaseAndBlanks)
{
    stock({"Перевести", "Исправить", "ПЕРЕСКАЗ", "Café"});
    AIAction promptOnly = store.all->at(1);
    // Puts the word "Переведи" into a prompt while no title contains it, so the last query would
    // find this action if prompts were searched.
    promptOnly.prompt = "Переведи это";
    ASSERT_TRUE(store.save(promptOnly));
    struct Case {
        const char* query;
        const char* shown;
    };
    const Case cases[] = {
        {"  пер  ", "Перевести,ПЕРЕСКАЗ"},
        {"\t", "Перевести,Исправить,ПЕРЕСКАЗ,Café"},
        {"CAFÉ", "Café"},
        {"cafe", ""}, // accents count
        {"переведи", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        page.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(titles(page.visible()), c.shown);
        EXPECT_EQ(page.rows().size(), page.visible().size());
    }
}

TEST_F(ActionsPageTest, ANewActionIsStoredAfterAllOthersAndOpened)
{
    page.addAction();
    ASSERT_EQ(store.all->size(), 1u);
    const AIAction first = store.all->front();
    EXPECT_EQ(first.sortOrder, 1);
    EXPECT_EQ(first.title, "Новое действие");
    EXPECT_EQ(first.icon, "sparkles");
    EXPECT_EQ(first.prompt, "Опиши, что сделать с текстом.\n\n{Выделенное или буфер}");
    EXPECT_TRUE(first.isEnabled);
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->action(), first);
    EXPECT_EQ(page.editor()->size(), QSize(640, 700));

    page.editor()->bar()->cancelButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(page.editor());
    EXPECT_EQ(store.all->size(), 1u) << "cancelling keeps the new action";

    f.sql("DELETE FROM \"action\"");
    store.reload();
    // The highest stored place is 5, so the new action gets 6. The query leaves only the action at
    // place 3 shown, and counting from that one would give 4.
    stock({"нуль", "пять", "три"}, {0, 5, 3});
    page.setQuery("три");
    page.addAction();
    EXPECT_EQ(page.session().draft.get()->sortOrder, 6) << "counted over every action, not the shown ones";
}

TEST_F(ActionsPageTest, CancellingAChangedDraftAsks)
{
    stock({"Перевести"});
    struct Case {
        const char* answer;
        bool editorOpen;
        const char* stored;
    };
    const Case cases[] = {
        {"Отмена", true, "Перевести"},
        {"Не сохранять", false, "Перевести"},
        {"Сохранить", false, "Перевод"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ActionEditor* editor = openEditor("Перевести");
        ASSERT_TRUE(editor);
        // The page is not on screen here, so isVisible would be false either way. isVisibleTo asks
        // whether the note would show if the editor did.
        EXPECT_FALSE(editor->bar()->dirtyNote()->isVisibleTo(editor));
        typeTitle(editor, "Перевод");
        EXPECT_TRUE(editor->bar()->dirtyNote()->isVisibleTo(editor));
        editor->bar()->cancelButton()->click();
        ASSERT_TRUE(page.saveQuestion());
        EXPECT_EQ(page.saveQuestion()->text().toStdString(), "Сохранить изменения в «Перевод»?");
        EXPECT_EQ(page.saveQuestion()->buttons().size(), 3);
        test::click(page.saveQuestion(), c.answer);
        EXPECT_FALSE(page.saveQuestion());
        EXPECT_EQ(bool(page.editor()), c.editorOpen);
        EXPECT_EQ(store.all->front().title, c.stored);
        if (c.editorOpen) {
            EXPECT_EQ(page.editor()->titleField()->text(), "Перевод") << "the changes stay";
            // After "Отмена" the editor is still open with its changes, so it is put away before
            // the next case opens its own.
            page.open(std::nullopt);
        }
        QApplication::processEvents();
        AIAction restored = store.all->front();
        // Only "Сохранить" changes the stored title. Writing the old one back lets each case begin
        // with the same action, whatever the order of the cases.
        restored.title = "Перевести";
        ASSERT_TRUE(store.save(restored));
    }
}

TEST_F(ActionsPageTest, EscapeAndTheCloseButtonGoThroughTheCancel)
{
    stock({"Перевести"});
    // Both ways out are run twice, first on an untouched draft and then on a changed one, and must
    // behave as the cancel button does.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        auto dismiss = [&](ActionEditor* editor) {
            if (escape)
                QTest::keyClick(editor->titleField(), Qt::Key_Escape);
            else
                editor->close();
            QApplication::processEvents();
        };
        ActionEditor* editor = openEditor("Перевести");
        editor->show();
        dismiss(editor);
        EXPECT_FALSE(page.editor()) << "a clean draft closes";

        editor = openEditor("Перевести");
        // The sheet has to be shown for real, because the check below wants it still visible after
        // the dismissal was held back.
        editor->show();
        typeTitle(editor, "Иначе");
        dismiss(editor);
        ASSERT_TRUE(page.editor()) << "a changed draft stays until answered";
        EXPECT_TRUE(page.editor()->isVisible());
        ASSERT_TRUE(page.saveQuestion());
        test::click(page.saveQuestion(), "Не сохранять");
        EXPECT_FALSE(page.editor());
        EXPECT_EQ(store.all->front().title, "Перевести");
    }
}

TEST_F(ActionsPageTest, AFailedSaveKeepsTheEditorAndItsEdits)
{
    stock({"Перевести"});
    ActionEditor* editor = openEditor("Перевести");
    typeTitle(editor, "Перевод");
    f.refuseWrites("action");
    editor->bar()->saveButton()->click();
    QApplication::processEvents();
    // Comparing with the old pointer shows that the same sheet stays, not a new one reopened from
    // the stored action.
    ASSERT_EQ(page.editor(), editor);
    EXPECT_FALSE(editor->failureLine()->isHidden());
    EXPECT_EQ(editor->titleField()->text(), "Перевод");
    EXPECT_TRUE(page.session().isDirty());

    // The question's "Сохранить" fails the same way: the question goes, the sheet stays.
    editor->bar()->cancelButton()->click();
    test::click(page.saveQuestion(), "Сохранить");
    ASSERT_EQ(page.editor(), editor);
    EXPECT_FALSE(page.session().isAskingToSave());

    f.allowWrites("action");
    // Saving from the same sheet after two refusals shows that a failure leaves nothing behind
    // that blocks a later save.
    editor->bar()->saveButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(page.editor());
    EXPECT_EQ(store.all->front().title, "Перевод");
}

TEST_F(ActionsPageTest, SavingUnchangedKeepsTheStoredPlace)
{
    stock({"A", "B"});
    ActionEditor* editor = openEditor("A");
    // Moves the action while its editor is open, so the stored place is newer than the one the
    // draft was opened with. If the save wrote the opened place back, the move would be undone and
    // the final order would not be "BA".
    ASSERT_TRUE(page.move(ids["A"], ids["B"]));
    EXPECT_FALSE(page.session().isDirty()) << "a move is no edit";
    EXPECT_TRUE(editor->bar()->saveButton()->isEnabled());
    editor->bar()->saveButton()->click();
    EXPECT_FALSE(page.editor());
    EXPECT_EQ(order(), "BA");
}

TEST_F(ActionsPageTest, TheModelPickerWritesOnlyAChoice)
{
    stock({"A"});
    AIAction retired = store.all->front();
    // This id is in neither entry of kModels, as with an action whose model is no longer offered.
    retired.model = "retired-model";
    ASSERT_TRUE(store.save(retired));

    ActionEditor* editor = openEditor("A");
    orvane::MenuPicker* picker = editor->modelPicker();
    EXPECT_EQ(picker->titles(), QStringList({"Модель по умолчанию", "Быстрая", "Умная"}));
    EXPECT_EQ(picker->current(), -1);
    EXPECT_FALSE(page.session().isDirty()) << "an unknown id is shown as the default and kept";

    // Entry 0 is the default and the models follow from 1, so index 2 is "smart".
    picker->onChoose(2);
    EXPECT_EQ(page.session().draft.get()->model, "smart");
    EXPECT_EQ(picker->current(), 2);
    // Choosing the default clears the model, which differs from the stored "retired-model", so the
    // draft still counts as changed.
    picker->onChoose(0);
    EXPECT_EQ(page.session().draft.get()->model, std::nullopt);
    EXPECT_TRUE(page.session().isDirty());

    ActionsPage bare(store, {}, nullptr);
    bare.open(ids["A"]);
    EXPECT_EQ(bare.editor()->modelPicker()->titles(), QStringList({"Модель по умолчанию"}));
}

TEST_F(ActionsPageTest, EveryControlWritesTheDraft)
{
    stock({"A"});
    ActionEditor* editor = openEditor("A");
    editor->modePicker()->onChoose(3);
    editor->keepFormattingRow()->toggle()->click();
    editor->enabledRow()->toggle()->click();
    // With the cursor at the end, "!" lands after the placeholder and leaves the placeholder
    // itself whole.
    editor->promptEditor()->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->promptEditor()->textView(), "!");
    const AIAction draft = *page.session().draft.get();
    EXPECT_EQ(draft.mode, ResultMode::copy);
    EXPECT_TRUE(draft.keepFormatting);
    EXPECT_FALSE(draft.isEnabled);
    EXPECT_EQ(draft.prompt, "Сделай: {Выделенный текст}!");
    EXPECT_TRUE(store.all->front().isEnabled) << "the store waits for the save";
}

TEST_F(ActionsPageTest, DeletingFromTheEditorAsksWithTheStoredTitle)
{
    stock({"Перевести", "Исправить"});
    ActionEditor* editor = openEditor("Перевести");
    // The draft's title now differs from the stored one, so the text of the question tells which
    // of the two it uses.
    typeTitle(editor, "Перевод");
    editor->deleteButton()->click();
    ASSERT_TRUE(page.deleteQuestion());
    EXPECT_EQ(page.deleteQuestion()->text().toStdString(), "Удалить действие «Перевести»?");
    EXPECT_EQ(page.deleteQuestion()->informativeText().toStdString(), "Его горячие клавиши тоже удалятся.");
    test::click(page.deleteQuestion(), "Отмена");
    EXPECT_EQ(page.editor(), editor) << "dismissed: still editing";
    EXPECT_FALSE(page.pendingDelete());

    // The draft is still changed at this point, yet confirming the delete closes the editor
    // without asking to save.
    editor->deleteButton()->click();
    test::click(page.deleteQuestion(), "Удалить");
    EXPECT_FALSE(page.editor());
    EXPECT_FALSE(page.saveQuestion());
    EXPECT_EQ(order(), "Исправить");
}

TEST_F(ActionsPageTest, TheRowMenuEditsCopiesAndDeletes)
{
    stock({"A", "B"});
    // The caller owns the returned menu. Its separator takes index 2, which puts the delete entry
    // at 3.
    std::unique_ptr<QMenu> menu(page.rowMenu(store.all->front(), nullptr));
    const auto items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[2]->isSeparator());

    items[1]->trigger(); // "Дублировать"
    // The copy goes right after its source, not at the end: A, "A (копия)", B, joined without
    // separators.
    EXPECT_EQ(order(), "AA (копия)B");
    EXPECT_FALSE(page.editor());

    // The menu was built for A before the copy was made, and it still deletes A, leaving the copy
    // in place.
    items[3]->trigger(); // "Удалить…"
    ASSERT_TRUE(page.deleteQuestion());
    test::click(page.deleteQuestion(), "Удалить");
    EXPECT_EQ(order(), "A (копия)B");

    std::unique_ptr<QMenu> second(page.rowMenu(store.all->back(), nullptr));
    second->actions()[0]->trigger(); // "Изменить…"
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->action().title, "B");
}

TEST_F(ActionsPageTest, TheRowSwitchStoresTheRowsCopyAtOnce)
{
    stock({"A"});
    ActionEditor* editor = openEditor("A");
    // Leaves an unsaved title in the draft, so the flip below would store it if the row wrote the
    // draft instead of its own action.
    typeTitle(editor, "Черновик");
    page.rows()[0]->enabledSwitch()->click();
    QApplication::processEvents();
    AIAction stored = store.all->front();
    EXPECT_FALSE(stored.isEnabled);
    EXPECT_EQ(stored.title, "A") << "the draft's edit is not stored with it";
    // The flip does not reach the open draft either: the stored action is off while the draft
    // remains on.
    EXPECT_TRUE(page.session().draft.get()->isEnabled);
    EXPECT_EQ(page.session().draft.get()->title, "Черновик");
    ASSERT_EQ(page.rows().size(), 1u);
    EXPECT_FALSE(page.rows()[0]->enabledSwitch()->isChecked());
}

TEST_F(ActionsPageTest, EachOpenedActionGetsHotkeyFieldsOfItsOwn)
{
    stock({"A", "B"});
    // Declared before the page, because the callback writes into it by reference for as long as
    // the page lives.
    std::vector<std::string> fields;
    ActionsPage recording(store, kModels, [&](const HotkeyTarget& target) -> QWidget* {
        fields.push_back(target.key());
        return new QLabel;
    });
    EXPECT_EQ(fields, (std::vector<std::string>{"action." + ids["A"], "action." + ids["B"]}))
        << "one per row";
    // Drops the keys recorded for the rows, so that only those requested by the two editors remain
    // to be compared.
    fields.clear();
    recording.open(ids["A"]);
    ActionEditor* first = recording.editor();
    // Opened while the first editor is still up: the page has to build a new editor, and with it a
    // field for B, instead of reusing the one bound to A.
    recording.open(ids["B"]);
    ASSERT_TRUE(recording.editor());
    EXPECT_NE(recording.editor(), first);
    EXPECT_EQ(recording.editor()->action().title, "B");
    EXPECT_EQ(fields, (std::vector<std::string>{"action." + ids["A"], "action." + ids["B"]}));
}

// Space on a row's switch stores the action; the rebuilt list gives the focus to the same row's
// switch, so a second Space flips it back.
TEST_F(ActionsPageTest, ARowSwitchFlippedByTheKeyboardKeepsTheFocus)
{
    stock({"A", "B"});
    page.show();
    QApplication::setActiveWindow(&page);
    // Focus and key delivery depend on the window being active, so the test stops here if it does
    // not become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.rows()[1]->enabledSwitch()->setFocus();
    // The key goes to the window, not to the switch, so it lands wherever the focus is. That makes
    // the second Space a real proof that the focus was kept.
    QTest::keyClick(page.windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(store.action(ids.at("B"))->isEnabled);
    // The row is fetched again because the flip rebuilt the list. A wrong focus ends the test
    // here, before the second Space goes somewhere else.
    ASSERT_EQ(QApplication::focusWidget(), page.rows()[1]->enabledSwitch());
    QTest::keyClick(page.windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(store.action(ids.at("B"))->isEnabled);
    EXPECT_EQ(QApplication::focusWidget(), page.rows()[1]->enabledSwitch());
}

TEST_F(ActionsPageTest, ARefusedSwitchGoesBackToTheStoredValue)
{
    stock({"A"});
    f.refuseWrites("action");
    page.rows()[0]->enabledSwitch()->click();
    EXPECT_TRUE(store.action(ids.at("A"))->isEnabled);
    // The click turns the switch off on screen, so it has to be set back on once the write is
    // refused.
    EXPECT_TRUE(page.rows()[0]->enabledSwitch()->isChecked());
}

// A long list shown in a window: only the rows near the view exist, each named by its title, Tab
// walks the rows' switches in list order, each scrolled into view, and a row far down still takes
// a drop.
TEST_F(ActionsPageTest, TabWalksALongListAndAFarRowTakesADrop)
{
    constexpr int kCount = 100;
    std::vector<std::string> titles;
    // Numbering from 1000 gives each title a four-digit ending, from which the index can be read
    // back: "Действие 1042" is at index 42.
    for (int i = 0; i < kCount; ++i)
        titles.push_back("Действие " + std::to_string(1000 + i));
    stock(titles);
    page.resize(680, 620);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    test::ListKeyboard keys{page};
    EXPECT_LT(page.rows().size(), 30u);

    // Starts on the add button, so that the first Tab is expected to land on the switch of the
    // first row.
    page.findChild<QWidget*>("addAction")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        QWidget* focus = keys.press(Qt::Key_Tab);
        // The row is found from the focused widget on each step, since rows exist only near the
        // view and positions in rows() do not match list indexes.
        auto* row = keys.rowOf<ActionRow>(focus);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->action().title, titles[size_t(i)]);
        EXPECT_EQ(focus, row->enabledSwitch());
        EXPECT_TRUE(keys.inView(focus));
        EXPECT_EQ(keys.accessibleName(row).toStdString(), titles[size_t(i)]);
        ASSERT_LT(page.rows().size(), 30u);
    }

    std::unique_ptr<QMimeData> first(page.rows().front()->dragData());
    ActionRow* target = page.rows()[page.rows().size() - 3];
    // The title is copied before the drop, which changes the list and may rebuild its rows.
    const std::string targetTitle = target->action().title;
    EXPECT_TRUE(target->takeDrop(first.get()));
    // Turns the target's title into its former index, so a target titled "Действие 1097" means
    // index 97. The dragged first action must now be there, because a drop gives it the target's
    // place.
    EXPECT_EQ(store.all->at(size_t(std::stoi(targetTitle.substr(targetTitle.size() - 4)) - 1000)).title,
        titles.front());
}
