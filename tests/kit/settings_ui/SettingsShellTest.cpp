/*
 * Runs the whole settings shell in a real, active window and checks it through mouse clicks, key
 * presses and what the widgets report. The fixture joins a navigation, a shell and a window;
 * typing in the sidebar's field or moving the navigation switches the shell between a section's
 * page and the search results. Counters in the index, page and control factories show how often
 * each is called. Key handling depends on focus, so the constructor waits until the window is
 * active before a test starts.
 */
#include "kit/settings_ui/SettingsShell.h"

#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsPage.h"
#include "kit/settings_ui/SettingsSidebar.h"
#include "kit/settings_ui/SettingsTexts.h"
#include "kit/settings_ui/SettingsWindow.h"
#include "kit/settings_ui/ToggleRow.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"
#include "tests/kit/settings_ui/TestSections.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using orvane::SettingsNavigation;
using orvane::SettingsSearchItem;
using orvane::SettingsShell;
using test::Section;

namespace {

// Read straight through, the blocks give the sidebar row numbers: general 0, panel 1, hotkeys 2,
// ai 3, emoji 4.
const std::vector<std::vector<Section>> kShellBlocks{
    {Section::general, Section::panel, Section::hotkeys}, {Section::ai, Section::emoji}};

// Builds a fresh shell for each test, starting at general with no history. The factories passed to
// the shell capture this, so the window must not outlive the fixture.
class SettingsShellTest : public ::testing::Test {
protected:
    SettingsShellTest()
    {
        // Installed before the shell and window are made, so settings they read or store go to
        // memory.
        platform::installUserDefaults(&defaults);
        auto* shell = new SettingsShell<Section>(
            navigation, kShellBlocks, std::nullopt,
            [this] {
                ++indexCalls;
                return index();
            },
            [this](const Section& section) {
                ++pagesMade;
                auto* page = new orvane::SettingsPage;
                // The section's raw name becomes the object name, which lets tests tell which page
                // is showing.
                page->setObjectName(QString::fromStdString(rawValue(section)));
                auto* card = new orvane::SettingsCard(
                    QStringLiteral("Поведение"), QStringLiteral("Сноска под карточкой"));
                card->addRow(new orvane::ToggleRow(
                    QStringLiteral("Звук при исправлении"), QStringLiteral("Короткий щелчок"), true, {}));
                card->addRow(new orvane::SettingRow(QStringLiteral("Позиция"), std::nullopt,
                    QStringLiteral("Проверьте доступ"),
                    orvane::menuPicker(
                        1, std::vector<int>{1, 2}, [](int v) { return QStringLiteral("Вариант %1").arg(v); },
                        [](int) {})));
                page->addWidget(card);
                return page;
            });
        shell_ = shell;
        window = orvane::SettingsWindow::make(
            shell, QStringLiteral("Настройки Lexora"), QSize(900, 620), QSize(760, 480));
        window->show();
        // Focus and shortcuts need an active window. The check is an EXPECT because fatal
        // assertions cannot be used in a constructor.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ~SettingsShellTest() override
    {
        // Members are destroyed only after this body ends, when the defaults would already be
        // uninstalled. Resetting the window here tears it down while they are still in place.
        window.reset();
        platform::installUserDefaults(nullptr);
    }

    std::vector<SettingsSearchItem<Section>> index()
    {
        // Only the sound entry has a factory for a live control. The others leave it empty, and
        // their result rows offer a button leading to the section instead.
        std::vector<SettingsSearchItem<Section>> items{
            {Section::general, "Звук при исправлении", std::nullopt, {},
                [this] {
                    ++controlsMade;
                    return new orvane::SettingsSwitch;
                }},
            {Section::panel, "Позиция панели", "У курсора", {"место"}, {}},
            {Section::ai, "Модель", std::nullopt, {"claude"}, {}},
        };
        // Empty unless a test fills it before typing; the long-list test adds its entries this
        // way.
        items.insert(items.end(), more.begin(), more.end());
        return items;
    }

    SettingsShell<Section>& shell() { return *shell_; }
    orvane::SettingsSidebar& sidebar() { return *shell_->sidebar(); }
    std::vector<bool> sidebarRows()
    {
        std::vector<bool> rows;
        for (int i = 0; i < 5; ++i)
            rows.push_back(sidebar().isSectionVisible(i));
        return rows;
    }
    // Characters are added to what the field already holds, so successive calls build up one
    // query, with a search for each keystroke.
    void type(const QString& text) { test::typeText(sidebar().searchField()->edit(), text); }
    QString title() const { return window->windowTitle(); }

    platform::sim::MemoryUserDefaults defaults;
    // Declared before window so that it is destroyed after the shell that follows it.
    SettingsNavigation<Section> navigation{Section::general};
    std::unique_ptr<orvane::SettingsWindow> window;
    SettingsShell<Section>* shell_ = nullptr;
    // Entries after the three above.
    std::vector<SettingsSearchItem<Section>> more;
    int indexCalls = 0;
    int pagesMade = 0;
    int controlsMade = 0;
};

const std::vector<bool> kAllRows(5, true);

} // namespace

TEST_F(SettingsShellTest, BrowsingShowsTheCurrentPageAndItsTitle)
{
    EXPECT_EQ(title(), QStringLiteral("Общие"));
    EXPECT_EQ(shell().page()->objectName(), QStringLiteral("general"));
    test::saveLook(window.get(), QStringLiteral("settings-page"));
    // The dark picture is taken only when pictures are wanted. The application palette is shared
    // by all tests in the process, so it is put back afterwards.
    if (std::getenv("LEXORA_VIEW_PNG_DIR")) {
        QPalette original = QApplication::palette();
        QApplication::setPalette(test::darkPalette());
        QApplication::processEvents();
        test::saveLook(window.get(), QStringLiteral("settings-page-dark"));
        QApplication::setPalette(original);
        QApplication::processEvents();
    }
    EXPECT_EQ(sidebar().selected(), 0);
    EXPECT_EQ(sidebarRows(), kAllRows);
    EXPECT_EQ(indexCalls, 0);
    EXPECT_FALSE(shell().backButton()->isEnabled());
    EXPECT_FALSE(shell().forwardButton()->isEnabled());
    EXPECT_EQ(sidebar().header()->subtitleLabel()->text(),
        QString::fromStdString(orvane::SettingsTexts::versionLine(orvane::AppHeader::version())));
}

TEST_F(SettingsShellTest, SearchShowsMatchingGroupsAndFiltersTheSidebar)
{
    struct Case {
        QString query;
        bool searching;
        std::vector<bool> rows;
        int groups;
    };
    // Three spaces are not a search, so all rows stay, yet no row is selected because the field is
    // not empty. "пан" matches both the panel section and its entry but still gives one group. "о"
    // reaches all five sections, some through the section title alone.
    const Case cases[] = {
        {QStringLiteral("   "), false, kAllRows, 0},
        {QStringLiteral("пан"), true, {false, true, false, false, false}, 1},
        {QStringLiteral("ЗВУК"), true, {true, false, false, false, false}, 1},
        {QStringLiteral("эмо"), true, {false, false, false, false, true}, 1},
        {QStringLiteral("о"), true, {true, true, true, true, true}, 5},
        {QStringLiteral("нет такого"), true, {false, false, false, false, false}, 0},
    };
    for (const Case& c : cases) {
        // Going to the section already current clears the text of the previous case; without it
        // the queries would run together.
        navigation.go(Section::general);
        type(c.query);
        std::string name = c.query.toStdString();
        EXPECT_EQ(shell().isSearching(), c.searching) << name;
        EXPECT_EQ(sidebarRows(), c.rows) << name;
        EXPECT_EQ(sidebar().selected(), std::nullopt) << name << ": no row is highlighted while text stands";
        if (c.searching) {
            EXPECT_EQ(title(), QString::fromStdString(orvane::SettingsTexts::localized("Search"))) << name;
            EXPECT_EQ(shell().results()->groupCount(), c.groups) << name;
            EXPECT_EQ(shell().results()->showsPlaceholder(), c.groups == 0) << name;
            EXPECT_TRUE(shell().results()->isVisible()) << name;
            test::saveLook(window.get(), QStringLiteral("settings-search-%1").arg(c.groups));
        } else {
            EXPECT_EQ(title(), QStringLiteral("Общие")) << name;
            EXPECT_TRUE(shell().page()->isVisible()) << name;
        }
    }
}

TEST_F(SettingsShellTest, TitleMatchWithoutEntriesShowsAHeaderWithoutCard)
{
    // The text matches the section title "Эмодзи", and this index has no emoji entry, so the group
    // has a header but an empty card rectangle.
    type(QStringLiteral("эмодз"));
    ASSERT_EQ(shell().results()->groupCount(), 1);
    EXPECT_TRUE(shell().results()->cardRect(0).isNull());
}

TEST_F(SettingsShellTest, LiveControlsAreBuiltOncePerSearch)
{
    type(QStringLiteral("зв"));
    ASSERT_EQ(shell().results()->groupCount(), 1);
    // Group 0, row 0 is the sound entry. It shows its own switch, so there is no show button for
    // that row.
    QWidget* control = shell().results()->control(0, 0);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(shell().results()->showButtonRect(0, 0));
    type(QStringLiteral("у"));
    EXPECT_EQ(shell().results()->control(0, 0), control) << "the same control across keystrokes";
    EXPECT_EQ(controlsMade, 1);
    // Two letters in "зв" and one in "у" make three index calls, while the control's factory has
    // run once. Each call returns new items, so the control is kept although the item it came from
    // is replaced.
    EXPECT_EQ(indexCalls, 3) << "the index is asked once per keystroke";
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_TRUE(shell().isSearching()) << "a live control leaves the results in place";
}

TEST_F(SettingsShellTest, ShowButtonAndGroupHeaderLeadToTheSection)
{
    type(QStringLiteral("место"));
    // This result is found by its keyword and has no live control. Its button is painted rather
    // than a widget, so the click goes to the canvas at the centre of the reported rectangle.
    auto show = shell().results()->showButtonRect(0, 0);
    ASSERT_TRUE(show);
    QTest::mouseClick(shell().results()->canvas(), Qt::LeftButton, {}, show->center());
    EXPECT_EQ(navigation.current(), Section::panel);
    EXPECT_EQ(navigation.query(), "");
    EXPECT_FALSE(shell().isSearching());
    EXPECT_EQ(sidebar().searchField()->text(), QString());
    EXPECT_EQ(shell().page()->objectName(), QStringLiteral("panel"));

    // The second search starts from panel. Clicking the header opens ai and puts panel behind
    // general in the back history.
    type(QStringLiteral("модель"));
    QTest::mouseClick(
        shell().results()->canvas(), Qt::LeftButton, {}, shell().results()->headerRect(0).center());
    EXPECT_EQ(navigation.current(), Section::ai);
    EXPECT_EQ(navigation.backHistory(), (std::vector<Section>{Section::general, Section::panel}));
}

TEST_F(SettingsShellTest, ClickingTheCurrentRowEndsTheSearchWithoutHistory)
{
    type(QStringLiteral("о"));
    QListWidget* list = sidebar().list();
    // Item rectangles are in viewport coordinates, and mouse events of an item view arrive at its
    // viewport, so the click is sent there and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(shell().isSearching());
    EXPECT_EQ(navigation.current(), Section::general);
    EXPECT_TRUE(navigation.backHistory().empty());
    EXPECT_EQ(sidebar().selected(), 0);
}

TEST_F(SettingsShellTest, SidebarSelectionAndArrowKeysGoToSections)
{
    QListWidget* list = sidebar().list();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(navigation.current(), Section::hotkeys);
    EXPECT_EQ(navigation.backHistory(), (std::vector<Section>{Section::general, Section::panel}));
    EXPECT_EQ(title(), QStringLiteral("Горячие клавиши"));
    // One page for general at the start, then one each for panel and hotkeys.
    EXPECT_EQ(pagesMade, 3);
}

TEST_F(SettingsShellTest, BackAndForwardKeysFollowTheHistory)
{
    // With an empty history the shortcut must leave the section alone.
    QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(navigation.current(), Section::general) << "nothing to go back to";

    navigation.go(Section::ai);
    EXPECT_TRUE(shell().backButton()->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(navigation.current(), Section::general);
    EXPECT_FALSE(shell().backButton()->isEnabled());
    EXPECT_TRUE(shell().forwardButton()->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(navigation.current(), Section::ai);
    QTest::keyClick(window.get(), Qt::Key_BracketRight, Qt::ControlModifier);
    EXPECT_EQ(navigation.current(), Section::ai) << "nothing to go forward to";
    EXPECT_EQ(title(), QStringLiteral("ИИ"));
    EXPECT_EQ(shell().page()->objectName(), QStringLiteral("ai"));
}

// Ctrl+[ pressed in a field of the page: the page goes, the keyboard stays in the window.
TEST_F(SettingsShellTest, LeavingAPageFromItsFieldKeepsTheKeyboardInTheWindow)
{
    navigation.go(Section::ai);
    QWidget* control = nullptr;
    // Takes the first visible child that Tab can reach. The bit test also accepts wider policies
    // such as StrongFocus, which include TabFocus.
    for (QWidget* child : shell().page()->findChildren<QWidget*>())
        if (!control && child->isVisible() && (child->focusPolicy() & Qt::TabFocus))
            control = child;
    ASSERT_TRUE(control);
    control->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), control);

    // Sent to the window handle, so Qt passes the key to the widget that has focus, as with a real
    // keyboard.
    QTest::keyClick(window->windowHandle(), Qt::Key_BracketLeft, Qt::ControlModifier);
    // Deferred deletions are not run by ordinary event processing here. Flushing them destroys a
    // page released with deleteLater before the focus is examined.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(navigation.current(), Section::general);
    ASSERT_TRUE(QApplication::focusWidget()) << "no widget takes the keys";
    EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(navigation.current(), Section::panel) << "the arrow keys still move through the sections";
}

// Keyboard users reach the painted results: each header and row has a named stand-in, the arrow
// keys move between them and Return opens the section.
TEST_F(SettingsShellTest, ResultsAreReachedByTheArrowKeysAndOpenedByReturn)
{
    type(QStringLiteral("место"));
    auto buttons = shell().results()->resultButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->accessibleName(), QStringLiteral("Панель"));
    EXPECT_EQ(buttons[1]->accessibleName(), QStringLiteral("Позиция панели"));
    EXPECT_EQ(buttons[1]->accessibleDescription(), QStringLiteral("У курсора"));

    buttons[0]->setFocus();
    QWindow* keys = window->windowHandle();
    QTest::keyClick(keys, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
    QTest::keyClick(keys, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]) << "the last result keeps the focus";
    QTest::keyClick(keys, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), buttons[0]);
    QTest::keyClick(keys, Qt::Key_Down);
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_EQ(navigation.current(), Section::panel);
    EXPECT_FALSE(shell().isSearching());
}

// A search that finds hundreds: only the results near the view have stand-ins, yet the arrow keys
// walk every result in order, each scrolled into view and named for screen readers.
TEST_F(SettingsShellTest, TheArrowKeysWalkEveryResultOfALongList)
{
    constexpr int kCount = 300;
    // Starting at 1000 keeps the numbers at four digits, giving distinct names from "Пункт 1000"
    // to "Пункт 1299" whose order is easy to follow.
    for (int i = 0; i < kCount; ++i)
        more.push_back({Section::emoji, "Пункт " + std::to_string(1000 + i), "Пояснение", {}, {}});
    type(QStringLiteral("пункт"));
    EXPECT_LT(shell().results()->resultButtons().size(), 40u);

    QWindow* keys = window->windowHandle();
    sidebar().searchField()->edit()->setFocus();
    // The first Down leaves the search field for the group header, so entry i is reached by the
    // press inside the loop.
    QTest::keyClick(keys, Qt::Key_Down);
    auto* results = shell().results();
    // Maps the widget into viewport coordinates and requires all of it to be inside; a partly
    // scrolled row does not count.
    auto inView = [results](QWidget* widget) {
        return results->viewport()->rect().contains(
            QRect(widget->mapTo(results->viewport(), QPoint(0, 0)), widget->size()));
    };
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Эмодзи"));
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        QTest::keyClick(keys, Qt::Key_Down);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_EQ(focus->accessibleName(), QStringLiteral("Пункт %1").arg(1000 + i));
        EXPECT_EQ(focus->accessibleDescription(), QStringLiteral("Пояснение"));
        EXPECT_TRUE(inView(focus));
        ASSERT_LT(results->resultButtons().size(), 40u);
    }
    // The walk ends on "Пункт 1299", so one Up gives 1000 + 300 - 2 = 1298.
    QTest::keyClick(keys, Qt::Key_Up);
    EXPECT_EQ(
        QApplication::focusWidget()->accessibleName(), QStringLiteral("Пункт %1").arg(1000 + kCount - 2));
    QTest::keyClick(keys, Qt::Key_Return);
    EXPECT_EQ(navigation.current(), Section::emoji);
}
