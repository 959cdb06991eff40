/*
 * Drives the search of a settings window with key events sent through an X server, and checks
 * where the focus, the query and the current section end up. Each test first requires a display
 * with a window manager, then creates the keyboard, then calls open(), which builds the window and
 * waits until its search field has the keyboard. Key events come back to Qt asynchronously, so the
 * tests wait with spinUntil for an effect before they check what goes with it. The fixture and the
 * view share one navigation object, which holds the query and the section and outlives each window
 * that open() makes.
 */
#include "app/runtime/AppModel.h"
#include "app/settings/SettingsView.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsSearchResults.h"
#include "kit/settings_ui/SettingsShell.h"
#include "kit/settings_ui/SettingsSidebar.h"
#include "kit/settings_ui/SettingsWindow.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/SilentProvider.h"

namespace {

using lexora::SettingsSection;

// X key codes of the server's default keymap.
constexpr unsigned kTab = 23;
constexpr unsigned kReturn = 36;
constexpr unsigned kDown = 116;
// The letter codes are key positions, so 38, 33 and 31 spell "api" only under that default keymap.
constexpr unsigned kA = 38;
constexpr unsigned kP = 33;
constexpr unsigned kI = 31;
constexpr unsigned kEscape = 9;
constexpr unsigned kSpace = 65;
constexpr unsigned kControl = 37;
constexpr unsigned kW = 25;

// The name assistive technology gets for the widget. A widget without an accessible interface
// gives an empty string, so it fails the tests' checks for a name just as an unnamed one does.
QString nameOf(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The settings window on the private display, with the keyboard, typed at as a person types.
class SettingsSearchKeysX11 : public ::testing::Test {
protected:
    SettingsSearchKeysX11()
    {
        access.states = {{platform::Privacy::accessibility, platform::PrivacyState::granted},
            {platform::Privacy::inputMonitoring, platform::PrivacyState::granted}};
        // Only a pointer to the member is installed, and it goes in before the model is built so
        // that the model starts with both permissions granted. The destructor takes it back before
        // the member dies.
        platform::installPrivacyAccess(&access);
        app = std::make_unique<lexora::AppModel>(
            std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt),
            std::make_shared<test::SilentProvider>());
        // Null when no display can be opened. Each test checks this before it builds the keyboard
        // on the connection.
        display = XOpenDisplay(nullptr);
    }
    ~SettingsSearchKeysX11() override
    {
        // The order matters: the window goes before the model its view was built on, the model
        // before the permissions it ran with, and the keyboard before the connection it was built
        // on is closed.
        window.reset();
        app.reset();
        platform::installPrivacyAccess(nullptr);
        keyboard.reset();
        if (display)
            XCloseDisplay(display);
    }

    // Shows the settings window, as the program makes it, with the keyboard in its search field.
    bool open()
    {
        // Each call makes a new view and window, while navigation stays the same, so a query or
        // section left from an earlier call is still there. The pages are bare labels with the
        // section's raw value: these tests need the shell around a page and not its content.
        view = new lexora::SettingsView(*app, navigation, lexora::HotkeyFieldMaker{}, [](SettingsSection section) {
            return lexora::SettingsView::Page{new QLabel(QString::fromStdString(lexora::rawValue(section))), {}, {}};
        });
        window = orvane::SettingsWindow::make(view, "Настройки Lexora", {900, 600}, {760, 480});
        window->show();
        // The window manager acts on an activation only once it has mapped the window.
        if (!test::spinUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 30))
            return false;
        window->activateWindow();
        field()->setFocus(Qt::OtherFocusReason);
        // Two focuses must agree. The X server sends keys to the window that has its input focus,
        // and Qt passes them on to its own focus widget; typing before both are set could lose the
        // first letters.
        return test::spinUntil([&] {
            Window focused = None;
            int revert = 0;
            XGetInputFocus(display, &focused, &revert);
            return focused == Window(window->winId()) && QApplication::focusWidget() == field();
        }, 30);
    }

    // One full keystroke. The release follows at once so that the key is not held into the next
    // one, and Qt is brought up to date with the server before the caller looks at the result.
    void press(unsigned keycode)
    {
        keyboard->key(keycode, true);
        keyboard->key(keycode, false);
        keyboard->sync();
        test::catchUpWithXServer();
    }
    // Types "api", which finds the key field of the AI page: its section's header and one row.
    bool search()
    {
        for (unsigned key : {kA, kP, kI})
            press(key);
        // Waits for the shell as well as the query, because callers go straight on to the result
        // buttons.
        return test::spinUntil([&] { return navigation.query() == "api" && view->shell().isSearching(); });
    }

    // Looked up through the current view on each call, so it follows the window that open() made
    // last; open() must have run before.
    QLineEdit* field() const { return view->shell().sidebar()->searchField()->edit(); }
    std::vector<QAbstractButton*> results() const { return view->shell().results()->resultButtons(); }
    bool focusIs(QWidget* widget)
    {
        return test::spinUntil([&] { return QApplication::focusWidget() == widget; }, 5);
    }

    platform::sim::SimPrivacyAccess access;
    std::unique_ptr<lexora::AppModel> app;
    orvane::SettingsNavigation<SettingsSection> navigation{SettingsSection::general};
    std::unique_ptr<orvane::SettingsWindow> window;
    lexora::SettingsView* view = nullptr;
    Display* display = nullptr;
    // Empty until a test has checked the display, since the keyboard is built on an open
    // connection.
    std::optional<test::XvfbKeyboard> keyboard;
};

} // namespace

TEST_F(SettingsSearchKeysX11, DownMovesIntoTheResultsAndReturnOpensOne)
{
    LEXORA_REQUIRE(display && test::windowManagerRunning(), "no X server with a window manager");
    keyboard.emplace(display);
    LEXORA_REQUIRE(keyboard->isAvailable(), "the server has no keyboard device");
    ASSERT_TRUE(open());
    ASSERT_TRUE(search());
    // The buttons are kept from before the first Down, so the focus checks below also need the
    // same widgets to stay in place while the focus moves.
    auto found = results();
    ASSERT_EQ(found.size(), 2u) << "the AI section and its key field";
    for (QAbstractButton* result : found)
        EXPECT_FALSE(nameOf(result).isEmpty()) << "a result a screen reader cannot name";

    press(kDown);
    ASSERT_TRUE(focusIs(found[0])) << "Down in the field goes to the first result";
    press(kDown);
    ASSERT_TRUE(focusIs(found[1]));
    EXPECT_EQ(nameOf(found[1]), "Ключ API Anthropic");
    press(kReturn);
    // The section starts as general, so reaching ai shows that Return opened the result. The query
    // is then read without another wait: it must be empty by the time the new section is seen.
    EXPECT_TRUE(test::spinUntil([&] { return navigation.current() == SettingsSection::ai; }, 5));
    EXPECT_EQ(navigation.query(), "") << "opening a result ends the search";
}

TEST_F(SettingsSearchKeysX11, ReturnInTheFieldOpensTheFirstResult)
{
    LEXORA_REQUIRE(display && test::windowManagerRunning(), "no X server with a window manager");
    keyboard.emplace(display);
    LEXORA_REQUIRE(keyboard->isAvailable(), "the server has no keyboard device");
    ASSERT_TRUE(open());
    ASSERT_TRUE(search());
    press(kReturn);
    EXPECT_TRUE(test::spinUntil([&] { return navigation.current() == SettingsSection::ai; }, 5));
    EXPECT_EQ(navigation.query(), "");
}

TEST_F(SettingsSearchKeysX11, TabFromTheFieldKeepsTheResultsAndReachesOnlyNamedControls)
{
    LEXORA_REQUIRE(display && test::windowManagerRunning(), "no X server with a window manager");
    keyboard.emplace(display);
    LEXORA_REQUIRE(keyboard->isAvailable(), "the server has no keyboard device");
    ASSERT_TRUE(open());
    ASSERT_TRUE(search());
    // Round the whole window once: every stop is named, and none of them ends the search.
    QWidget* start = QApplication::focusWidget();
    // The walk ends when the focus is back at the field, or after 20 stops.
    for (int stop = 0; stop < 20; ++stop) {
        QWidget* before = QApplication::focusWidget();
        press(kTab);
        // Each Tab must move the focus before the next is sent, so a stop that swallows the key
        // fails here.
        ASSERT_TRUE(test::spinUntil([&] { return QApplication::focusWidget() != before; }, 5));
        QWidget* now = QApplication::focusWidget();
        if (now == start)
            break;
        if (stop == 0) {
            EXPECT_EQ(now, results().front()) << "Tab from the field goes to the results";
        }
        EXPECT_FALSE(nameOf(now).isEmpty()) << "an unnamed stop: " << now->metaObject()->className();
        EXPECT_TRUE(view->shell().isSearching())
            << "a Tab ended the search at " << now->metaObject()->className();
        EXPECT_EQ(navigation.query(), "api");
    }
}

// A Linux window closes with Ctrl+W, and a settings window with Escape too, from wherever the
// keyboard is in it.
TEST_F(SettingsSearchKeysX11, EscapeAndCtrlWCloseTheWindow)
{
    LEXORA_REQUIRE(display && test::windowManagerRunning(), "no X server with a window manager");
    keyboard.emplace(display);
    LEXORA_REQUIRE(keyboard->isAvailable(), "the server has no keyboard device");
    const struct {
        const char* name;
        std::vector<unsigned> keys;
        bool inResults;
    } cases[] = {
        {"Escape in the search field", {kEscape}, false},
        {"Ctrl+W in the search field", {kControl, kW}, false},
        {"Ctrl+W on a search result", {kControl, kW}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Navigation outlives the window of the case before. A query left in it would get the
        // Escape meant for the window, and newly typed letters would join it.
        navigation.setQuery("");
        ASSERT_TRUE(open());
        if (c.inResults) {
            ASSERT_TRUE(search());
            press(kDown);
            ASSERT_TRUE(focusIs(results().front()));
        }
        // All keys go down in order and come up in reverse: Control down, W down, W up, Control
        // up. With press() for each key, Control would be up again before W went down and no
        // shortcut would arrive.
        for (unsigned key : c.keys)
            keyboard->key(key, true);
        for (auto key = c.keys.rbegin(); key != c.keys.rend(); ++key)
            keyboard->key(*key, false);
        keyboard->sync();
        EXPECT_TRUE(test::spinUntil([&] { return !window->isVisible(); }, 30));
    }
}

// Escape in the search field or on a result takes back the query first, whether it found anything
// or was only blanks; the window stays, with the keyboard in the field. The next Escape closes the
// window.
TEST_F(SettingsSearchKeysX11, EscapeClearsTheQueryBeforeItClosesTheWindow)
{
    LEXORA_REQUIRE(display && test::windowManagerRunning(), "no X server with a window manager");
    keyboard.emplace(display);
    LEXORA_REQUIRE(keyboard->isAvailable(), "the server has no keyboard device");
    const struct {
        const char* name;
        std::vector<unsigned> typed;
        std::string query;
        bool onAResult;
    } cases[] = {
        {"a query that finds", {kA, kP, kI}, "api", false},
        {"blanks only", {kSpace, kSpace}, "  ", false},
        {"on a search result", {kA, kP, kI}, "api", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation.setQuery("");
        ASSERT_TRUE(open());
        // Each character is a keystroke of its own, so the two blanks arrive as two and the
        // expected query is "  ", untrimmed.
        for (unsigned key : c.typed)
            press(key);
        ASSERT_TRUE(test::spinUntil([&] { return navigation.query() == c.query; }));
        if (c.onAResult) {
            // Only this case needs the results, as Down must have a button to go to.
            ASSERT_TRUE(test::spinUntil([&] { return view->shell().isSearching(); }));
            press(kDown);
            ASSERT_TRUE(focusIs(results().front()));
        }

        press(kEscape);
        // The query and the text in the field are separate states, and Escape has to empty both.
        ASSERT_TRUE(test::spinUntil([&] { return navigation.query().empty() && field()->text().isEmpty(); }, 30))
            << "the query stays";
        EXPECT_FALSE(view->shell().isSearching());
        EXPECT_TRUE(window->isVisible()) << "the first Escape closed the window";
        EXPECT_EQ(QApplication::focusWidget(), field());

        // The query is empty now, so the same key in the same field closes the window.
        press(kEscape);
        EXPECT_TRUE(test::spinUntil([&] { return !window->isVisible(); }, 30));
    }
}
