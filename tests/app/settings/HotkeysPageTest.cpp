/*
 * Checks the hotkeys settings page: how a query and a category narrow its three cards, how its
 * rows follow the actions store, and how a long list behaves. The two filter rules are tested as
 * plain functions first, then through a whole page. Tests with 60 or 80 actions cover rows that
 * are made only on scrolling, the snapshot mode that makes them all at once, and Tab moving
 * between the cards. The fixture removes the seeded actions, so each test lists exactly what it
 * adds.
 */
#include "app/settings/HotkeysPage.h"

#include "app/hotkeys/HotkeyField.h"
#include "app/runtime/RunMode.h"

#include "base/Json.h"
#include "kit/settings_ui/IconRow.h"
#include "kit/settings_ui/RowSwitch.h"
#include "kit/settings_ui/SettingsCard.h"
#include "tests/app/settings/ListKeyboard.h"
#include "tests/app/settings/PageTesting.h"
#include "tests/support/WidgetsOfType.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace lexora;
using Category = HotkeysPage::Category;

namespace {

class HotkeysPageTest : public test::PageTest {
protected:
    // Without the actions a new database is seeded with.
    HotkeysPageTest()
    {
        // Walks a copy, because remove changes the list held by the store.
        for (const AIAction& seeded : std::vector<AIAction>(app->actions.all.get()))
            app->actions.remove(seeded.id);
    }

    AIAction add(std::string title, bool enabled = true)
    {
        AIAction action;
        action.id = base::newUUID();
        action.title = std::move(title);
        action.prompt = "{Выделенный текст}";
        action.isEnabled = enabled;
        // The current count puts each action after the ones already there: the first gets 0, the
        // second 1. The numbered titles in the long lists rely on this order.
        action.sortOrder = int64_t(app->actions.all->size());
        EXPECT_TRUE(app->actions.save(action));
        return action;
    }
    // The titles of the rows of each shown card, card by card.
    static std::vector<std::vector<std::string>> shown(const HotkeysPage& page)
    {
        std::vector<std::vector<std::string>> cards;
        for (const char* name : {"hotkeysLexora", "hotkeysActions", "hotkeysLayout"}) {
            // A card that is filtered out has to be absent from the page, as findChild would still
            // find a hidden one. Missing cards are skipped, so index 1 is the actions card only
            // while the Lexora card is shown too.
            auto* card = page.findChild<orvane::SettingsCard*>(name);
            if (!card)
                continue;
            std::vector<std::string> titles;
            for (auto* row : test::widgetsOf<orvane::IconRow>(card))
                titles.push_back(row->titleLabel()->text().toStdString());
            cards.push_back(titles);
        }
        return cards;
    }
};

} // namespace

TEST(HotkeysPageFilter, TrimsSpacesAndIgnoresCaseButNotAccents)
{
    struct Case {
        std::string title;
        std::string query;
        bool passes;
    };
    // Spaces and tabs around the query are trimmed but a line break is not, so "эмодзи\n" fails
    // against the same word. "ЕЩЁ" differs from "Ещё" only in case and passes, while "еще" has
    // another letter in place of ё and fails. A blank query passes every title.
    const Case cases[] = {
        {"Панель действий", "панель", true},
        {"Панель действий", "  Панель\t", true},
        {"Панель действий", "   ", true},
        {"Панель действий", "", true},
        {"Панель действий", "ИИ-действия", false},
        {"Ещё раз", "еще", false},
        {"Ещё раз", "ЕЩЁ", true},
        {"Эмодзи", "эмодзи\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + " / " + c.query);
        EXPECT_EQ(HotkeysPage::matches(c.title, c.query), c.passes);
    }
}

TEST(HotkeysPageFilter, ACardShowsWhenItHasRowsAndIsTheChosenOneOrNoneIsChosen)
{
    struct Case {
        Category card;
        std::optional<Category> chosen;
        bool isEmpty;
        bool shown;
    };
    // Rows are needed in either case: an empty card stays hidden even when it is the chosen one. A
    // card with rows shows if nothing is chosen or if it is the choice itself.
    const Case cases[] = {
        {Category::ai, std::nullopt, false, true},
        {Category::ai, std::nullopt, true, false},
        {Category::ai, Category::ai, false, true},
        {Category::ai, Category::ai, true, false},
        {Category::lexora, Category::ai, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HotkeysPage::show(c.card, c.chosen, c.isEmpty), c.shown);
}

TEST_F(HotkeysPageTest, TheQueryAndTheCategoryNarrowTheCards)
{
    add("Перевести");
    // A disabled action is listed like the others, so its switch stays within reach.
    add("Исправить ошибки", false);
    HotkeysPage page(app->actions, hotkeys);
    using Cards = std::vector<std::vector<std::string>>;
    EXPECT_EQ(shown(page),
        (Cards{{"Панель действий", "Эмодзи"}, {"Перевести", "Исправить ошибки"},
            {"Исправить раскладку", "Исправить раскладку (вторая клавиша)", "Отменить последнее исправление",
                "Вкл/выкл автоисправление"}}));
    page.setQuery(" исправить ");
    // Only titles containing "исправить" remain. "Отменить последнее исправление" and "Вкл/выкл
    // автоисправление" hold a different form of the word and drop out, and the Lexora card goes
    // because none of its rows match.
    EXPECT_EQ(shown(page),
        (Cards{{"Исправить ошибки"}, {"Исправить раскладку", "Исправить раскладку (вторая клавиша)"}}));
    // The query set above still applies, so the category narrows the result further instead of
    // replacing it.
    page.setCategory(Category::ai);
    EXPECT_EQ(shown(page), (Cards{{"Исправить ошибки"}}));
    page.setQuery("Раскладка");
    EXPECT_EQ(shown(page), Cards{}) << "a card's title is not searched";
}

TEST_F(HotkeysPageTest, RowsFollowTheActionsStore)
{
    auto translate = add("Перевести");
    HotkeysPage page(app->actions, hotkeys);
    translate.title = "Перевести на английский";
    // The page already exists, so the new title can only appear if the page listens to the store.
    ASSERT_TRUE(app->actions.save(translate));
    EXPECT_EQ(shown(page)[1], std::vector<std::string>{"Перевести на английский"});
}

TEST_F(HotkeysPageTest, ARowSwitchSavesTheActionAsStoredNow)
{
    auto translate = add("Перевести");
    HotkeysPage page(app->actions, hotkeys);
    auto* row = child<orvane::IconRow>(page, ("hotkeysAction:" + translate.id).c_str());
    auto* toggle = row->findChild<orvane::RowSwitch*>("hotkeysActionSwitch");
    ASSERT_TRUE(toggle);
    // Renamed elsewhere after this row was made.
    translate.title = "Перевести иначе";
    ASSERT_TRUE(app->actions.save(translate));
    // This pointer was found before the rename, so the page must keep the row's widgets alive when
    // the store changes. The click must also load the action afresh: saving the copy the row was
    // made from would bring back the old title.
    toggle->click();
    auto stored = app->actions.action(translate.id);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->isEnabled);
    EXPECT_EQ(stored->title, "Перевести иначе") << "the switch must not undo the rename";
}

// Rows below the first screenful are made as they scroll into view; each gets the field of its own
// row's action, with what is bound to it by then.
TEST_F(HotkeysPageTest, RowsMadeAsTheyScrollIntoViewGetTheirOwnFields)
{
    std::vector<AIAction> actions;
    for (int i = 0; i < 80; ++i)
        actions.push_back(add("Действие " + std::to_string(i)));
    HotkeysPage page(app->actions, hotkeys);
    page.resize(680, 620);
    // Qualified because the page has a static show of its own, the card filter tested above, which
    // hides the QWidget one.
    page.QWidget::show();
    QApplication::processEvents();
    const AIAction& late = actions[75];
    EXPECT_FALSE(page.findChild<QWidget*>(QString::fromStdString("hotkeysAction:" + late.id)));
    // Bound while row 75 has no widgets yet, so its chip can only come from reading the hotkeys
    // when the row is made. The result of add is falsy when the binding goes through.
    ASSERT_FALSE(hotkeyStore.add(
        Hotkey::combo(0, HotkeyModifiers{HotkeyModifiers::command}), HotkeyTarget::action(late.id)));
    // Jumps straight to the end. No events are run afterwards, so the rows there must be made
    // during the scroll itself.
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    auto rows = test::widgetsOf<orvane::IconRow>(page.findChild<QWidget*>("hotkeysActions"));
    EXPECT_LT(rows.size(), 40) << "only the rows near the view and the ends are made";
    bool lateMade = false;
    for (const AIAction& action : actions) {
        auto* row = page.findChild<orvane::IconRow*>(QString::fromStdString("hotkeysAction:" + action.id));
        if (!row)
            continue;
        SCOPED_TRACE(action.title);
        // The loop skips rows that do not exist, so without this flag the test would also pass if
        // the late row was never made.
        lateMade |= action.id == late.id;
        EXPECT_EQ(row->findChildren<HotkeyField*>().size(), 1u);
        // A chip in any other row would mean that a field was given the wrong action.
        EXPECT_EQ(row->findChildren<QWidget*>("hotkeyChip").size(), action.id == late.id ? 1u : 0u);
    }
    EXPECT_TRUE(lateMade);
}

// A snapshot grabs the page before the event loop runs, at heights no screen has.
TEST_F(HotkeysPageTest, ASnapshotGetsEveryFieldAtOnce)
{
    // Must be in force before the page is built, since the fields are counted straight after
    // construction without showing or scrolling.
    RunMode::Override snapshot(true, true);
    for (int i = 0; i < 80; ++i)
        add("Действие " + std::to_string(i));
    HotkeysPage page(app->actions, hotkeys);
    // One field for each of the 80 actions plus the fixed rows: two in the Lexora card and four in
    // the layout card.
    EXPECT_EQ(page.findChildren<HotkeyField*>().size(), 80u + 6u);
}

// Tab leaves the Lexora card for the first action row and Shift+Tab leaves the layout card for the
// last one, however far down the list the view stands.
TEST_F(HotkeysPageTest, TabCrossesFromTheFixedCardsIntoTheEndsOfALongActionsList)
{
    for (int i = 0; i < 60; ++i)
        add("Действие " + std::to_string(i));
    HotkeysPage page(app->actions, hotkeys);
    page.resize(680, 620);
    page.QWidget::show();
    QApplication::setActiveWindow(&page);
    // Keyboard focus needs an active window, so nothing below would hold without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    test::ListKeyboard keys{page};
    auto rowTitle = [&](QWidget* focus) {
        auto* row = keys.rowOf<orvane::IconRow>(focus);
        return row ? keys.accessibleName(row).toStdString() : std::string("<none>");
    };

    auto lexoraFields = page.findChild<QWidget*>("hotkeysLexora")->findChildren<HotkeyField*>();
    ASSERT_EQ(lexoraFields.size(), 2);
    lexoraFields.last()->findChild<QWidget*>("hotkeyFieldAdd")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(rowTitle(QApplication::focusWidget()), "Эмодзи");
    QWidget* focus = keys.press(Qt::Key_Tab);
    EXPECT_EQ(rowTitle(focus), "Действие 0");
    EXPECT_EQ(focus->objectName(), "hotkeyFieldAdd");
    // Each action row has two stops, the add button of its field and then its switch, so the third
    // Tab reaches the next row.
    focus = keys.press(Qt::Key_Tab);
    EXPECT_EQ(rowTitle(focus), "Действие 0");
    EXPECT_EQ(focus->objectName(), "hotkeysActionSwitch");
    EXPECT_EQ(rowTitle(keys.press(Qt::Key_Tab)), "Действие 1");

    auto layoutFields = page.findChild<QWidget*>("hotkeysLayout")->findChildren<HotkeyField*>();
    ASSERT_EQ(layoutFields.size(), 4);
    layoutFields.first()->findChild<QWidget*>("hotkeyFieldAdd")->setFocus(Qt::TabFocusReason);
    // Going backwards enters the last row at its second stop, the switch. That row is far below
    // the view, so it has to be made and scrolled to as well. One more press stays in row 59, on
    // the add button, and the next reaches row 58.
    focus = keys.press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(rowTitle(focus), "Действие 59");
    EXPECT_EQ(focus->objectName(), "hotkeysActionSwitch");
    EXPECT_TRUE(keys.inView(focus));
    EXPECT_EQ(rowTitle(keys.press(Qt::Key_Tab, Qt::ShiftModifier)), "Действие 59");
    EXPECT_EQ(rowTitle(keys.press(Qt::Key_Tab, Qt::ShiftModifier)), "Действие 58");
}
