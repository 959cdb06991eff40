#include "app/switcher/SwitcherEngine.h"
#include "app/switcher/X11SwitcherTap.h"
#include "app/textio/SecureInput.h"
#include "core/layout/BuiltinLayouts.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/X11KeySender.h"
#include "platform/windows/X11ActiveWindow.h"

// Qt and gtest before Xlib: Xlib's macros break their headers.
#include <QMenu>
#include <gtest/gtest.h>

#include "tests/app_x11/X11Desktop.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using namespace lexora;
using namespace std::chrono_literals;
using platform::EventMark;

namespace {

constexpr int64_t kSpace = 49;
constexpr int64_t kShift = 56;

uint32_t x(int64_t position) { return *platform::KeyCodes::xKeycode(position); }

int64_t position(char c)
{
    return c == ' ' ? kSpace : int64_t(BuiltinLayouts::us().stroke(std::string(1, c))->keyCode);
}

// The engine's owner, reading secure input the way the program does.
class Owner final : public SwitcherEngine::Owner {
public:
    const SwitcherSettings& settings() const override { return settings_; }
    const LayoutRules& rules() const override { return rules_; }
    const std::optional<std::chrono::system_clock::time_point>& pausedUntil() const override
    {
        return paused_;
    }
    const std::optional<std::string>& secureInputOwner() const override { return secure_; }
    void updateSecureInput() override
    {
        secure_ = SecureInput::ownerName();
        if (engine)
            engine->updateGate();
    }
    void reportProblem(const std::string& text) override { problems.push_back(text); }
    void clearLastCorrection() override { }
    void recordCorrection(const std::string&, const std::string&) override { }
    void noteUndo(const std::string&) override { }

    SwitcherSettings settings_;
    LayoutRules rules_;
    std::optional<std::chrono::system_clock::time_point> paused_;
    std::optional<std::string> secure_;
    SwitcherEngine* engine = nullptr;
    std::vector<std::string> problems;
};

// The real tap over the process's input thread, the engine behind it, the sink in front, and
// the user on the server's own keyboard device.
class SwitcherTapX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
        user = std::make_unique<test::XvfbKeyboard>(desktop.display());
        LEXORA_REQUIRE(user->isAvailable(), "Xvfb has no keyboard device of its own");
        const std::string& name = test::x11TestEnvironment().displayName();
        input = platform::X11InputThread::start(name, expected);
        sender = platform::X11KeySender::open(name, expected);
        ASSERT_TRUE(input && sender);
        window = std::make_unique<platform::X11ActiveWindow>(name);
        platform::installActiveWindow(window.get());
        engine = std::make_unique<SwitcherEngine>(owner, nullptr, std::make_unique<X11SwitcherTap>(*input));
        owner.engine = engine.get();
        ASSERT_TRUE(engine->start());
    }
    void TearDown() override
    {
        if (user)
            for (uint32_t code : stillDown)
                user->key(code, false);
        engine.reset();
        platform::installActiveWindow(nullptr);
    }

    void key(int64_t keyPosition, bool down)
    {
        user->key(x(keyPosition), down);
        if (down)
            stillDown.insert(x(keyPosition));
        else
            stillDown.erase(x(keyPosition));
    }
    // The user types, `gap` apart.
    void type(std::string_view text, std::chrono::milliseconds gap = 0ms)
    {
        for (char c : text) {
            key(position(c), true);
            key(position(c), false);
            if (gap > 0ms)
                std::this_thread::sleep_for(gap);
        }
    }
    bool bufferShows(const std::string& text)
    {
        return test::spinUntil([&] { return engine->buffer().text() == text; }, 5);
    }
    // Nothing held, nothing in flight, nothing waiting for a decision.
    bool gateIsQuiet()
    {
        return test::spinUntil(
            [&] { return engine->gate().read([](const TapGate::State& s) { return s.hold.isQuiet(); }); }, 5);
    }
    // Whether the key's key-up is held, and its key-down before it.
    bool holds(int64_t keyPosition)
    {
        return test::spinUntil([&] {
            return engine->gate().read([&](const TapGate::State& s) {
                return std::any_of(s.hold.held.begin(), s.hold.held.end(),
                    [&](const TapGate::HeldKey& k) { return k.keyCode == keyPosition && !k.isDown; });
            });
        });
    }
    // A fix that holds the keyboard until the test ends it, as the fix runner does.
    void holdForAFix()
    {
        SwitcherEngine::Fixes fixes;
        fixes.autoCorrect = [this] {
            engine->fixStarted();
            fixRunning = true;
            // Only the first word starts a fix.
            engine->setFixes({});
        };
        engine->setFixes(fixes);
    }
    // The fix has started and the keyboard is held: a hold the decision took before the fix
    // starts, or the last one's grab not yet let go, would let the test end the fix too soon.
    bool fixHolds()
    {
        return test::spinUntil([&] { return fixRunning && input->isHolding(); }, 5);
    }
    void endTheFix()
    {
        fixRunning = false;
        engine->fixEnded(false);
    }

    test::X11Desktop desktop;
    std::unique_ptr<test::XvfbKeyboard> user;
    platform::ExpectedEventQueue expected;
    std::unique_ptr<platform::X11InputThread> input;
    std::unique_ptr<platform::X11KeySender> sender;
    std::unique_ptr<platform::X11ActiveWindow> window;
    Owner owner;
    std::unique_ptr<SwitcherEngine> engine;
    std::set<uint32_t> stillDown;
    bool fixRunning = false;
};

} // namespace

TEST_F(SwitcherTapX11Test, AnotherProgramsKeysCountAsTheUsersButOursNever)
{
    type("ab");
    ASSERT_TRUE(bufferShows("ab"));
    // Another program typing through XTest, as xdotool does.
    for (char c : std::string("cd")) {
        XTestFakeKeyEvent(desktop.display(), x(position(c)), True, CurrentTime);
        XTestFakeKeyEvent(desktop.display(), x(position(c)), False, CurrentTime);
    }
    XFlush(desktop.display());
    ASSERT_TRUE(bufferShows("abcd"));
    // The switcher's own retyping passes unseen; the next key of the user's follows "abcd".
    sender->press(position('x'), 0, EventMark::switcherTyping);
    ASSERT_TRUE(desktop.sinkShows("abcdx")) << desktop.sinkText();
    type("e");
    EXPECT_TRUE(bufferShows("abcde"));
    // Another part of the program typing: the word context is gone, and the key is not in it.
    sender->press(position('y'), 0, EventMark::ownInput);
    ASSERT_TRUE(desktop.sinkShows("abcdxey")) << desktop.sinkText();
    type("f");
    EXPECT_TRUE(bufferShows("f"));
    EXPECT_TRUE(desktop.sinkShows("abcdxeyf")) << desktop.sinkText();
}

// Shift went down before the keyboard was grabbed for a fix and came up inside the grab: the
// application must get its key-up, and the gate must not wait for that key-up's replay forever.
TEST_F(SwitcherTapX11Test, AShiftReleasedInsideTheGrabBreaksNeitherIntakeNorHolding)
{
    key(kShift, true);
    type("g");
    ASSERT_TRUE(bufferShows("G"));
    engine->fixStarted();
    ASSERT_TRUE(test::spinUntil([&] { return input->isHolding(); }, 5));
    key(kShift, false);
    // Given back and come back as a replay.
    ASSERT_TRUE(test::spinUntil([&] {
        return engine->gate().read(
            [](const TapGate::State& s) { return s.hold.lastRelease > 0 && s.hold.replaysInFlight == 0; });
    }));
    endTheFix();
    type("h");
    EXPECT_TRUE(bufferShows("Gh"));
    EXPECT_TRUE(desktop.sinkShows("Gh")) << desktop.sinkText();
    ASSERT_TRUE(gateIsQuiet()) << "the Shift key-up never came back";

    // The next word is taken in and held just the same.
    holdForAFix();
    type(" ");
    ASSERT_TRUE(test::spinUntil([&] { return input->isHolding(); }, 5));
    type("j");
    ASSERT_TRUE(holds(position('j')));
    EXPECT_TRUE(desktop.sinkShows("Gh ")) << desktop.sinkText();
    endTheFix();
    EXPECT_TRUE(gateIsQuiet());
    EXPECT_TRUE(desktop.sinkShows("Gh j")) << desktop.sinkText();
    EXPECT_TRUE(bufferShows("Gh j"));
    EXPECT_TRUE(owner.problems.empty()) << owner.problems.front();
}

// Shift went down to the application before the grab, and comes up inside it after a letter
// typed under it: the letter is still played as a capital.
TEST_F(SwitcherTapX11Test, ALetterTypedUnderAShiftThatWentDownBeforeTheGrabKeepsItsCapital)
{
    key(kShift, true);
    user->sync();
    engine->fixStarted();
    ASSERT_TRUE(test::spinUntil([&] { return input->isHolding(); }, 5));
    type("h");
    ASSERT_TRUE(holds(position('h')));
    key(kShift, false);
    // Held behind the letter, or given back and come back as a replay.
    ASSERT_TRUE(test::spinUntil([&] {
        return engine->gate().read([](const TapGate::State& s) {
            return std::any_of(s.hold.held.begin(), s.hold.held.end(),
                       [](const TapGate::HeldKey& k) { return k.keyCode == kShift && !k.isDown; })
                || (s.hold.lastRelease > 0 && s.hold.replaysInFlight == 0);
        });
    }));
    endTheFix();
    EXPECT_TRUE(gateIsQuiet());
    EXPECT_TRUE(desktop.sinkShows("H")) << desktop.sinkText();
    EXPECT_TRUE(owner.problems.empty()) << owner.problems.front();
}

// A password prompt grabs the keyboard: what the user types then is neither recorded nor held.
TEST_F(SwitcherTapX11Test, AnotherClientsKeyboardGrabIsSecureInput)
{
    type("ab");
    ASSERT_TRUE(bufferShows("ab"));
    Display* prompt = XOpenDisplay(test::x11TestEnvironment().displayName().c_str());
    ASSERT_TRUE(prompt);
    ASSERT_EQ(
        XGrabKeyboard(prompt, DefaultRootWindow(prompt), False, GrabModeAsync, GrabModeAsync, CurrentTime),
        GrabSuccess);
    XSync(prompt, False);
    // The engine reads secure input again on its next poll.
    ASSERT_TRUE(
        test::spinUntil([&] { return engine->gate().read([](const TapGate::State& s) { return s.secure; }); },
            3 * std::chrono::duration<double>(SwitcherEngine::kSecureInputPollInterval).count()));
    // The grab ends once the tap has seen every key typed into it.
    bool lastKeySeen = false;
    auto watch = input->listen([&](const platform::InputEvent& event) {
        if (event.keyCode == position('d') && event.kind == platform::InputEvent::Kind::keyUp)
            lastKeySeen = true;
    });
    type("pw d");
    ASSERT_TRUE(test::spinUntil([&] { return lastKeySeen; }));
    XUngrabKeyboard(prompt, CurrentTime);
    XCloseDisplay(prompt);
    ASSERT_TRUE(test::spinUntil(
        [&] { return !engine->gate().read([](const TapGate::State& s) { return s.secure; }); },
        3 * std::chrono::duration<double>(SwitcherEngine::kSecureInputPollInterval).count()));
    EXPECT_TRUE(gateIsQuiet());
    type("c");
    EXPECT_TRUE(bufferShows("abc"));
    EXPECT_TRUE(desktop.sinkShows("abc")) << desktop.sinkText();
}

// Our own menu grabs the keyboard (the tray menu does): that is no secure input. Another
// program's menu grab is, until the moment it ends.
TEST_F(SwitcherTapX11Test, OnlyAnotherProgramsGrabIsSecureInputAndItEndsWithTheGrab)
{
    auto secure = [&] { return engine->gate().read([](const TapGate::State& s) { return s.secure; }); };
    const double poll = std::chrono::duration<double>(SwitcherEngine::kSecureInputPollInterval).count();
    Display* other = XOpenDisplay(test::x11TestEnvironment().displayName().c_str());
    ASSERT_TRUE(other);
    auto otherGrabs = [&] {
        return XGrabKeyboard(other, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync, CurrentTime)
            == GrabSuccess;
    };
    {
        QMenu menu;
        menu.addAction("Пункт");
        menu.popup(QPoint(200, 200));
        // Until the menu holds the keyboard, a grab of the other client's is let go at once.
        ASSERT_TRUE(test::spinUntil([&] {
            if (!otherGrabs())
                return true;
            XUngrabKeyboard(other, CurrentTime);
            XSync(other, False);
            return false;
        }));
        EXPECT_FALSE(test::spinUntil(secure, 1.5 * poll));
        menu.hide();
    }
    ASSERT_TRUE(test::spinUntil(otherGrabs));
    XSync(other, False);
    ASSERT_TRUE(test::spinUntil(secure, 1.5 * poll));
    std::optional<bool> secureWhenTold;
    auto watch = window->onKeyboardGrab([&] {
        if (!window->keyboardGrabbed())
            secureWhenTold = secure();
    });
    XUngrabKeyboard(other, CurrentTime);
    XCloseDisplay(other);
    ASSERT_TRUE(test::spinUntil([&] { return secureWhenTold.has_value(); }));
    EXPECT_FALSE(*secureWhenTold);
}

// A Space opens a decision and the main thread does not come to it for 2 s: the input thread
// gives the keyboard back by the deadline and the typing reaches the window meanwhile.
TEST_F(SwitcherTapX11Test, AStuckMainLoopNeverKeepsTheKeyboard)
{
    type("ab");
    ASSERT_TRUE(bufferShows("ab"));
    std::atomic<bool> watching = true;
    std::atomic<double> grabbedAt = 0, releasedAt = 0;
    std::thread watcher([&] {
        while (watching) {
            const double now = platform::X11InputThread::now();
            if (input->isHolding() && grabbedAt == 0)
                grabbedAt = now;
            if (!input->isHolding() && grabbedAt != 0 && releasedAt == 0)
                releasedAt = now;
            std::this_thread::sleep_for(1ms);
        }
    });
    // The main thread is blocked from here on: the Space's decision waits for it.
    type(" ", 30ms);
    type("cd", 10ms);
    std::this_thread::sleep_for(2s);
    const double mainLoopBack = platform::X11InputThread::now();
    watching = false;
    watcher.join();

    ASSERT_NE(grabbedAt.load(), 0) << "the Space did not hold the keyboard";
    ASSERT_NE(releasedAt.load(), 0) << "the keyboard was still held when the main loop came back";
    EXPECT_LT(releasedAt - grabbedAt, TapGate::kDecisionDeadline + 0.25);
    EXPECT_LT(releasedAt.load(), mainLoopBack);
    EXPECT_TRUE(desktop.sinkShows("ab cd")) << desktop.sinkText();
    type("e");
    EXPECT_TRUE(desktop.sinkShows("ab cde")) << desktop.sinkText();
    EXPECT_TRUE(gateIsQuiet());
}

// The window the user typed into closes while a fix holds the keys typed meanwhile: they are
// dropped, with a log line, and holding goes on for the next word in another window, typed
// with no wait for the keyboard to be let go.
TEST_F(SwitcherTapX11Test, KeysHeldForAWindowThatClosesAreDroppedAndHoldingGoesOn)
{
    Display* own = desktop.display();
    // Beyond the window manager's reach, so nothing else moves the focus.
    XSetWindowAttributes unmanaged{};
    unmanaged.override_redirect = True;
    const Window closing = XCreateWindow(own, DefaultRootWindow(own), 100, 100, 300, 100, 0, CopyFromParent,
        InputOutput, CopyFromParent, CWOverrideRedirect, &unmanaged);
    XMapWindow(own, closing);
    XSync(own, False);
    ASSERT_TRUE(test::spinUntil([&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(own, closing, &attributes) && attributes.map_state == IsViewable;
    }));
    XSetInputFocus(own, closing, RevertToParent, CurrentTime);
    XSync(own, False);

    holdForAFix();
    type("ab ");
    ASSERT_TRUE(fixHolds());
    ASSERT_EQ(input->holdFocus(), closing);
    type("cd");
    ASSERT_TRUE(holds(position('d')));
    orvane::DiagnosticsTesting::clearUnifiedLog();
    XDestroyWindow(own, closing);
    XSync(own, False);
    endTheFix();
    EXPECT_TRUE(gateIsQuiet()) << "the dropped keys are still awaited";
    EXPECT_TRUE(test::spinUntil([] {
        const auto entries = orvane::DiagnosticsTesting::unifiedLogEntries();
        return std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
            return entry.message.find(X11SwitcherTap::kDroppedNote) != std::string::npos;
        });
    }));

    XSetInputFocus(own, desktop.sinkWindow(), RevertToParent, CurrentTime);
    XSync(own, False);
    holdForAFix();
    type("e ");
    ASSERT_TRUE(fixHolds());
    type("f");
    EXPECT_TRUE(holds(position('f')));
    endTheFix();
    EXPECT_TRUE(gateIsQuiet());
    EXPECT_TRUE(desktop.sinkShows("e f")) << desktop.sinkText();
    EXPECT_TRUE(owner.problems.empty()) << owner.problems.front();
}
