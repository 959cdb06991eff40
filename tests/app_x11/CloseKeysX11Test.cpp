/*
 * Checks with real key presses that Escape and Ctrl+W close the program's windows, and that an
 * editor with unsaved changes asks first. The fixture builds the services and the window manager
 * object on the private display, and its helpers open a settings page, wait for the keyboard focus
 * and press keys. Both tests go through a table of windows and the shared table of close keys.
 * Keys go to whichever window has the focus, so focused() must succeed before press() is called.
 */
#include "app/WindowManager.h"
#include "app/runtime/AppModel.h"
#include "app/settings/ActionEditor.h"
#include "app/settings/ActionsPage.h"
#include "app/settings/DraftSession.h"
#include "app/settings/EditorQuestions.h"
#include "app/settings/SettingsView.h"
#include "app/settings/SnippetEditor.h"
#include "app/settings/SnippetsPage.h"
#include "app/switcher/SwitcherModule.h"
#include "base/Json.h"
#include "kit/changelog/Changelog.h"
#include "kit/changelog/WhatsNew.h"
#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/diagnostics/MainBundle.h"
#include "kit/settings_ui/SettingsShell.h"
#include "platform/windows/X11WindowFocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/app_x11/SettingsServices.h"
#include "tests/platform_x11/QtCatchUp.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"


namespace {

using lexora::SettingsSection;

// X key codes of the server's default keymap (us first).
constexpr unsigned kEscape = 9;
constexpr unsigned kControl = 37;
constexpr unsigned kW = 25;
constexpr unsigned kX = 53;

// The program's windows as the tray and the settings open them, on the private display with its
// window manager, and the user's keyboard.
class CloseKeysX11 : public ::testing::Test {
protected:
    // The order follows the dependencies: the display, the keyboard on it, the language and
    // version, the services, and last the windows, which are built from the services.
    void SetUp() override
    {
        const std::string& name = test::x11TestEnvironment().displayName();
        LEXORA_REQUIRE(!name.empty() && test::windowManagerRunning(), "no X server with a window manager");
        display = XOpenDisplay(name.c_str());
        ASSERT_TRUE(display);
        keys.emplace(display);
        LEXORA_REQUIRE(keys->isAvailable(), "the server has no keyboard device");
        // The texts must be Russian because the editors' test finds the discard button by its
        // label.
        orvane::DiagnosticsTexts::setApplicationLanguages({"ru"});
        base::AppInfo info;
        info.name = "Lexora";
        // This matches the newest entry of the changelog in the first test, where 1.4 is marked as
        // the version last seen.
        info.version = "1.5";
        orvane::setMainAppInfo(info);
        services.emplace(name);
        ASSERT_TRUE(services->sources);
        windows = lexora::WindowManager::makeStandard(*services->app, services->hotkeys(), *services->switcher,
            services->sources.get(), *services->updates);
    }
    void TearDown() override
    {
        // The windows were built from the services and go before them. The What's New window is
        // reached through a static function, not through `windows`, so it is closed separately.
        windows.reset();
        if (QWidget* news = orvane::WhatsNew::window())
            news->close();
        services.reset();
        orvane::DiagnosticsTexts::setApplicationLanguages({});
        orvane::setMainAppInfo({});
        // The keyboard uses this connection and must go before it is closed. TearDown also runs
        // after a SetUp that stopped early, so `display` may still be null.
        keys.reset();
        if (display)
            XCloseDisplay(display);
    }

    // Once the window manager has given `window` the keyboard, as a click on it would.
    bool focused(QWidget* window)
    {
        // windowHandle() is null until Qt has created the native window, and the X server gives
        // the focus only to a viewable window, so the request waits until the window is exposed.
        if (!test::spinUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 30))
            return false;
        // As a pager asks: the manager may refuse an application's own request as focus stealing.
        platform::X11WindowFocus(display).activate(window->winId());
        // Both views have to agree. XGetInputFocus tells where the server sends the keys, while
        // activeWindow() changes once Qt has processed the focus event. A key pressed between the
        // two could miss the window's shortcuts.
        return test::spinUntil([&] {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            return focus == Window(window->winId()) && QApplication::activeWindow() == window;
        }, 30);
    }

    // Keys go down in the given order and up in reverse, so a modifier must come first. For {37,
    // 25}, that is Control down, W down, W up, Control up, and W is pressed while Control is held.
    void press(const std::vector<unsigned>& combination)
    {
        for (unsigned key : combination)
            keys->key(key, true);
        for (auto key = combination.rbegin(); key != combination.rend(); ++key)
            keys->key(*key, false);
        // The key events are flushed to the server first, and then Qt gets to catch up with what
        // the server sent in return.
        keys->sync();
        test::catchUpWithXServer();
    }

    // Showing the settings comes first because the window is looked up right after. The result is
    // null when no child has that object name or it is of another type.
    lexora::SettingsView* settingsView()
    {
        windows->showSettings(std::nullopt);
        return dynamic_cast<lexora::SettingsView*>(windows->settingsWindow()->findChild<QWidget*>("settingsView"));
    }
    // Opens the settings, goes to the section and returns the page now shown. It is null when that
    // page is not a `Page`, so a caller has to check it before use.
    template <class Page> Page* page(SettingsSection section)
    {
        lexora::SettingsView* view = settingsView();
        windows->settingsNavigation().go(section);
        return view ? dynamic_cast<Page*>(view->shell().page()) : nullptr;
    }

    Display* display = nullptr;
    std::optional<test::XvfbKeyboard> keys;
    std::optional<test::SettingsServices> services;
    std::unique_ptr<lexora::WindowManager> windows;
};

// Each combination is in the order press() needs, with the modifier first.
const struct {
    const char* name;
    std::vector<unsigned> keys;
} kCloseKeys[] = {{"Escape", {kEscape}}, {"Ctrl+W", {kControl, kW}}};

} // namespace

// What's New, the change history and the onboarding opened again hold nothing unsaved: either
// key closes them.
TEST_F(CloseKeysX11, WindowsWithoutEditsCloseAtOnce)
{
    const auto changelog = orvane::Changelog::parse("## 1.5\n- новое\n## 1.4\n- старое", true);
    orvane::WhatsNewTracker tracker{&services->defaults, orvane::kLastSeenVersionKey};
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } windowCases[] = {
        {"What's New",
            [&] {
                // This case opens the window twice, once for each close key. Marking 1.4 again
                // makes 1.5 count as new both times, whatever the first showing recorded.
                tracker.markSeen("1.4");
                orvane::WhatsNew::showIfUpdated(changelog, tracker);
                return orvane::WhatsNew::window();
            }},
        {"the change history",
            [&] {
                orvane::WhatsNew::showHistory(changelog);
                return orvane::WhatsNew::window();
            }},
        {"the onboarding opened again",
            [&] {
                windows->showOnboarding(true);
                return windows->onboardingWindow();
            }},
    };
    for (const auto& shown : windowCases) {
        for (const auto& key : kCloseKeys) {
            SCOPED_TRACE(std::string(shown.name) + ", " + key.name);
            // Closing may delete the window. QPointer then becomes null, so the wait below accepts
            // either a deleted window or a hidden one.
            QPointer<QWidget> window = shown.open();
            ASSERT_TRUE(window);
            ASSERT_TRUE(focused(window));
            press(key.keys);
            EXPECT_TRUE(test::spinUntil([&] { return !window || !window->isVisible(); }, 30));
        }
    }
}

// Escape and Ctrl+W close the snippet and action editors at once while clean; with unsaved
// changes they first ask their own question, and the answer decides. Each opening shows the
// settings window again, whose activation may still be under way when the editor opens.
TEST_F(CloseKeysX11, EditorsCloseOrAskAboutTheirEdits)
{
    // The snippet is stored before any editor opens, so the test edits an existing record and has
    // a known keyword to compare with afterwards.
    const lexora::Snippet address{base::newUUID(), ";адрес", "ул. Ленина, 1", true};
    ASSERT_TRUE(services->app->snippets.save(address));
    ASSERT_FALSE(services->app->actions.all.get().empty()) << "the stock actions";
    const std::string snippetID = address.id;
    // The id and title are copied out before any editing, so the comparison at the end uses the
    // title as it was.
    const std::string actionID = services->app->actions.all.get().front().id;
    const std::string actionTitle = services->app->actions.all.get().front().title;

    // The window and field are those of one opening. The functions ask the page again at each
    // call, so they follow an editor that is hidden or replaced, and a question that appears
    // later.
    struct Editor {
        QWidget* window = nullptr;
        QLineEdit* field = nullptr;
        std::function<bool()> isOpen;
        std::function<bool()> isDirty;
        std::function<QMessageBox*()> question;
        std::function<std::string()> stored;
    };
    const struct {
        const char* name;
        std::function<Editor()> open;
        std::string storedName;
        // Drops the editor and its edits unasked.
        std::function<void()> close;
    } editorCases[] = {
        {"the snippet editor",
            [&] {
                auto* snippets = page<lexora::SnippetsPage>(SettingsSection::snippets);
                // An empty Editor has null pointers, which the assertion at the start of each
                // round reports. The same goes for a page that opened no editor.
                if (!snippets)
                    return Editor{};
                snippets->open(snippetID);
                return Editor{snippets->editor(), snippets->editor() ? snippets->editor()->keywordField() : nullptr,
                    [snippets] { return snippets->editor() && snippets->editor()->isVisible(); },
                    [snippets] { return snippets->session().isDirty(); },
                    [snippets] { return snippets->saveQuestion(); },
                    [this, snippetID] {
                        // This reads the store and not the editor's field, so it shows what was
                        // really saved. A deleted record gives "<gone>", which fails the
                        // comparison with a clear message.
                        for (const auto& snippet : services->app->snippets.all.get())
                            if (snippet.id == snippetID)
                                return snippet.keyword;
                        return std::string("<gone>");
                    }};
            },
            ";адрес",
            [&] {
                if (auto* snippets = page<lexora::SnippetsPage>(SettingsSection::snippets))
                    snippets->open(std::nullopt);
            }},
        {"the action editor",
            [&] {
                auto* actions = page<lexora::ActionsPage>(SettingsSection::actions);
                if (!actions)
                    return Editor{};
                actions->open(actionID);
                return Editor{actions->editor(), actions->editor() ? actions->editor()->titleField() : nullptr,
                    [actions] { return actions->editor() && actions->editor()->isVisible(); },
                    [actions] { return actions->session().isDirty(); },
                    [actions] { return actions->saveQuestion(); },
                    [this, actionID] {
                        // As with the snippet, the title comes from the store, looked up by id
                        // because the order of the actions is not relied on.
                        for (const auto& action : services->app->actions.all.get())
                            if (action.id == actionID)
                                return action.title;
                        return std::string("<gone>");
                    }};
            },
            actionTitle,
            [&] {
                if (auto* actions = page<lexora::ActionsPage>(SettingsSection::actions))
                    actions->open(std::nullopt);
            }},
    };
    for (const auto& c : editorCases) {
        for (const auto& key : kCloseKeys) {
            // Two editors, two keys and two states make eight openings. The edited round comes
            // second and ends by discarding, so the next opening starts from the stored text
            // again.
            for (bool edited : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", " + key.name + (edited ? ", edited" : ", clean"));
                Editor editor = c.open();
                ASSERT_TRUE(editor.window && editor.field);
                ASSERT_TRUE(focused(editor.window));
                if (edited) {
                    editor.field->setFocus(Qt::OtherFocusReason);
                    // The letter goes to the widget that has the focus, so the test waits until
                    // that is the field and not another control of the editor.
                    ASSERT_TRUE(test::spinUntil([&] { return QApplication::focusWidget() == editor.field; }));
                    // This moves the cursor to the end and drops any selection, so the letter is
                    // added to the text and does not replace it: ";адрес" becomes ";адресx".
                    editor.field->end(false);
                    press({kX});
                    // The close key must not come before the edit is registered, or the editor
                    // would still count as clean and close without asking.
                    ASSERT_TRUE(test::spinUntil(editor.isDirty));
                }
                press(key.keys);
                if (!edited) {
                    EXPECT_TRUE(test::spinUntil([&] { return !editor.isOpen(); }, 30));
                    continue;
                }
                // The question is the editor's own, over it; the editor waits for the answer.
                const bool asked
                    = test::spinUntil([&] { return editor.question() && editor.question()->isVisible(); }, 30);
                // A missing question fails this round but does not end the test. The editor is
                // then dropped by close(), so the remaining rounds do not start with its edits.
                EXPECT_TRUE(asked) << "no question about the edits";
                if (!asked) {
                    c.close();
                    continue;
                }
                // The key alone must not close an edited editor: it stays open under the question
                // until a button is chosen.
                EXPECT_TRUE(editor.isOpen());
                // The button is found by its Russian label, which depends on the language set in
                // SetUp.
                QAbstractButton* discard
                    = lexora::EditorQuestions::button(editor.question(), QStringLiteral("Не сохранять"));
                ASSERT_TRUE(discard);
                discard->click();
                EXPECT_TRUE(test::spinUntil([&] { return !editor.isOpen(); }, 30));
                // Discarding must leave the store untouched: the keyword is still ";адрес",
                // without the added x, and the action keeps its first title.
                EXPECT_EQ(editor.stored(), c.storedName) << "not saving keeps what was stored";
            }
        }
    }
}
