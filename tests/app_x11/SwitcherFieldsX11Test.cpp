#include "app/switcher/FixRunner.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/switcher/TapGate.h"
#include "app/switcher/X11SwitcherTap.h"
#include "base/MainLoop.h"
#include "core/layout/BuiltinLayouts.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/input_sources/XkbKeyboardSources.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/X11KeySender.h"
#include "platform/windows/X11ActiveWindow.h"
#include "platform/x11/X11Errors.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/app_x11/LiveSwitcherOnXvfb.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace lexora;

namespace {

// A text field of each toolkit the user's programs are made with, each its own process.
struct Field {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
};

const Field kFields[] = {
    {"GTK 3", TEST_DATA_DIR "/fields/text-field", {"gtk3"}, {"GDK_BACKEND=x11"}},
    {"Qt 5", TEST_DATA_DIR "/fields/text-field", {"qt5"}, {"QT_QPA_PLATFORM=xcb"}},
    {"Qt 6", test::pasteSinkProgram(), {}, {"QT_QPA_PLATFORM=xcb"}},
};

// The desktop of a user with the U.S. and Russian layouts under openbox, typing on the server's
// own keyboard; each test starts the field it types into.
class SwitcherFieldsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& environment = test::x11TestEnvironment();
        LEXORA_REQUIRE(!environment.displayName().empty(), "Xvfb is not available");
        LEXORA_REQUIRE(test::windowManagerRunning(), "openbox is not running");
        name = environment.displayName();
        display = XOpenDisplay(name.c_str());
        ASSERT_TRUE(display);
        platform::X11Errors::adopt(display);
        ASSERT_EQ(std::system(("setxkbmap -display " + name + " -layout us,ru").c_str()), 0);
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XSync(display, False);
        keys.emplace(display);
        LEXORA_REQUIRE(keys->isAvailable(), "Xvfb has no keyboard of its own");
    }

    void TearDown() override
    {
        stop();
        keys.reset();
        if (display) {
            XkbLockGroup(display, XkbUseCoreKbd, 0);
            platform::X11Errors::release(display);
            XCloseDisplay(display);
        }
    }

    // Starts `field`, focused, and the switcher on it.
    void start(const Field& field)
    {
        ASSERT_NO_FATAL_FAILURE(startField(field));
        window = std::make_unique<platform::X11ActiveWindow>(name);
        platform::installActiveWindow(window.get());
        accessibility = std::make_unique<platform::AtspiAccessibility>(*window);
        switcher.emplace();
        ASSERT_TRUE(switcher->open(name));
        ASSERT_TRUE(switcher->start(switcher->services(
            std::make_unique<X11SwitcherTap>(*switcher->input), *switcher->sender, *accessibility)));
    }

    // Starts `field`, focused; `fieldWindow` is its window.
    void startField(const Field& field)
    {
        program = std::make_unique<test::ChildProcess>(field.program, field.environment, field.arguments);
        const std::string ready = program->readLine(30);
        ASSERT_TRUE(ready.starts_with("ready ")) << field.name << " did not start: \"" << ready << "\"";
        const unsigned long id = fieldWindow = std::stoul(ready.substr(6));
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        // The window manager may pass over a request made as the window maps: asked until done.
        ASSERT_TRUE(test::spinUntil(
            [&] {
                XSendEvent(display, DefaultRootWindow(display), False,
                    SubstructureRedirectMask | SubstructureNotifyMask, &event);
                XFlush(display);
                return test::spinUntil(
                    [&] { return test::activeWindow(display) == id && test::focusIsIn(display, id); }, 1);
            },
            30));
    }

    // Ends the field's program and waits, without turning the main loop, until its window is gone.
    void closeField()
    {
        program.reset();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto gone = [&] {
            XWindowAttributes attributes{};
            platform::X11ErrorTrap trap(display);
            return !XGetWindowAttributes(display, fieldWindow, &attributes) || !trap.sync().empty();
        };
        while (!gone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(gone());
    }

    void stop()
    {
        if (switcher)
            switcher->stop();
        switcher.reset();
        accessibility.reset();
        platform::installActiveWindow(nullptr);
        window.reset();
        program.reset();
    }

    // A key of the user's, pressed and let go.
    void press(char c)
    {
        const int64_t position
            = c == ' ' ? 49 : int64_t(BuiltinLayouts::us().stroke(std::string(1, c))->keyCode);
        const uint32_t code = *platform::KeyCodes::xKeycode(position);
        keys->key(code, true);
        keys->key(code, false);
        keys->sync();
    }
    void typeSlowly(std::string_view typed)
    {
        for (char c : typed) {
            press(c);
            test::spinUntil([] { return false; }, 0.06);
        }
    }
    std::string text()
    {
        program->send("text");
        return program->readLine(30);
    }
    // Waits until the field shows `expected`; false, saying what it shows, if never.
    ::testing::AssertionResult shows(const std::string& expected)
    {
        std::string shown;
        if (test::spinUntil([&] { return (shown = text()) == expected; }, 30))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the field shows \"" << shown << "\"";
    }
    // A fix has ended, and every key it held is back.
    bool fixSettled()
    {
        return switcher->live->runner().lastEnd() && !switcher->live->runner().working()
            && switcher->live->engine().gate().read(
                [](const TapGate::State& s) { return s.hold.isQuiet() && s.hold.pendingDecisions == 0; });
    }

    std::string name;
    Display* display = nullptr;
    std::optional<test::XvfbKeyboard> keys;
    std::unique_ptr<test::ChildProcess> program;
    unsigned long fieldWindow = 0;
    std::unique_ptr<platform::X11ActiveWindow> window;
    std::unique_ptr<platform::AtspiAccessibility> accessibility;
    std::optional<test::LiveSwitcherOnXvfb> switcher;
};

} // namespace

// A word typed in the wrong layout and Space, then the next word: the fix selects the layout of
// the word, and the next word comes out in it in every toolkit.
TEST_F(SwitcherFieldsX11Test, TheWordAfterAFixComesInTheLayoutTheFixSelected)
{
    const struct {
        const char* name;
        uint32_t group;
        std::string typed, next, shown;
    } cases[] = {
        {"to Russian, the next word after the fix", 0, "ghbdtn ", "vbh", "привет мир"},
        {"to English, the next word after the fix", 1, "program ", "source", "program source"},
    };
    for (const Field& field : kFields) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(field.name) + ", " + c.name);
            XkbLockGroup(display, XkbUseCoreKbd, c.group);
            XSync(display, False);
            start(field);
            typeSlowly(c.typed);
            ASSERT_TRUE(test::spinUntil([&] { return fixSettled(); }, 30)) << "no fix";
            typeSlowly(c.next);
            EXPECT_TRUE(shows(c.shown));
            stop();
        }
    }
}

// A conversion that selects its layout before its first key (a selected word: nothing is erased
// first) types in that layout in every toolkit, though the user's key just before left the
// keyboard on the user's device and the first of ours takes it over.
TEST_F(SwitcherFieldsX11Test, TextTypedRightAfterTheLayoutIsSelectedComesInIt)
{
    for (const Field& field : kFields) {
        SCOPED_TRACE(field.name);
        ASSERT_NO_FATAL_FAILURE(startField(field));
        platform::ExpectedEventQueue expected;
        auto sender = platform::X11KeySender::open(name, expected);
        auto keyboard = platform::XkbKeyboardSources::open(name);
        ASSERT_TRUE(sender && keyboard);
        press('a');
        ASSERT_TRUE(shows("a"));
        XkbLockGroup(display, XkbUseCoreKbd, 1);
        XSync(display, False);
        SwitcherTyper typer(*sender, SwitcherTyper::Services::onKeyboard(keyboard.get(), {}));
        bool typed = false;
        typer.type("привет", 0, [&] { typed = true; });
        ASSERT_TRUE(test::spinUntil([&] { return typed; }, 30));
        EXPECT_TRUE(shows("aпривет"));
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XSync(display, False);
        program.reset();
    }
}

// The window a word was typed in closes while the fix of that word holds the keys typed after
// it: they are dropped, with a log line in Russian. Nothing of them stays behind: the next fix,
// in another window, is whole, its Space too.
TEST_F(SwitcherFieldsX11Test, AfterKeysDroppedForAClosedWindowTheNextFixIsWhole)
{
    const Field& gtk = kFields[0];
    const struct {
        std::string after;
        bool spaceHeld;
    } cases[] = {{"v", false}, {"vb", false}, {"vbh", false}, {"", true}, {"v", true}, {"vb", true}};
    for (const auto& [after, spaceHeld] : cases) {
        SCOPED_TRACE("\"" + after + "\" typed after the Space" + (spaceHeld ? ", the Space held" : ""));
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XSync(display, False);
        ASSERT_NO_FATAL_FAILURE(start(gtk));
        orvane::DiagnosticsTesting::clearUnifiedLog();
        // The window goes as the fix looks at it, with the keys typed after the word held.
        const uint32_t space = *platform::KeyCodes::xKeycode(49);
        bool closed = false;
        switcher->onFixCheck = [&] {
            if (std::exchange(closed, true))
                return;
            closeField();
            if (spaceHeld)
                keys->key(space, false);
        };
        typeSlowly("ghbdtn");
        keys->key(space, true);
        if (!spaceHeld)
            keys->key(space, false);
        keys->sync();
        // Typed once the Space's hold is on, before the main loop has turned: the fix holds them.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!switcher->input->isHolding() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(switcher->input->isHolding());
        for (char c : after)
            press(c);
        keys->sync();
        ASSERT_TRUE(test::spinUntil([&] { return !program && fixSettled(); }, 30))
            << "no fix: " << (program ? "the field shows \"" + text() + "\"" : "the field is gone");
        const auto entries = orvane::DiagnosticsTesting::unifiedLogEntries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.message.find("Переключатель: удержанные нажатия отброшены") != std::string::npos;
        })) << "nothing was dropped, or not told in Russian";

        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XSync(display, False);
        ASSERT_NO_FATAL_FAILURE(startField(gtk));
        typeSlowly("ghbdtn vbh");
        EXPECT_TRUE(shows("привет мир"));
        stop();
    }
}
