#include "app/switcher/FixRunner.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/ManualConversion.h"
#include "app/switcher/X11SwitcherTap.h"
#include "app/textio/Clipboard.h"
#include "app/textio/ContextCapture.h"
#include "base/MainLoop.h"
#include "core/layout/BuiltinLayouts.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/InputEvent.h"
#include "platform/events/TypingTimes.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/X11KeySender.h"
#include "platform/pasteboard/X11SelectionOwner.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/windows/X11ActiveWindow.h"
#include "platform/windows/X11WindowFocus.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/app_x11/LiveSwitcherOnXvfb.h"
#include "tests/app_x11/X11Desktop.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>

// Xlib after Qt: its macros break Qt's headers.
#include "tests/support/XvfbKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <csignal>
#include <unistd.h>
#include <vector>

namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Drags the mouse over the first line of `window`, where the recorder shows one word.
void selectFirstLine(Display* display, unsigned long window)
{
    auto moveTo = [&](int windowX) {
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), windowX, 8, &x, &y, &child);
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
        // At a hand's pace: a terminal may take a burst of motion for no drag.
        test::spinUntil([] { return false; }, 0.02);
    };
    moveTo(1);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    for (int x = 10; x <= 200; x += 10)
        moveTo(x);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

std::optional<lexora::CapturedContext> capture()
{
    std::optional<lexora::CapturedContext> captured;
    lexora::ContextCapture::capture(
        false, [&](lexora::CapturedContext context) { captured = std::move(context); });
    test::spinUntil([&] { return captured.has_value(); });
    return captured;
}

std::string withoutLineEnds(const std::string& text)
{
    return text.substr(0, text.find_last_not_of("\r\n") + 1);
}

std::string selectedText() { return capture().value_or(lexora::CapturedContext{}).text; }

// The desktop's pieces the panel reads a terminal with, as the program wires them: the active
// window, the clipboard judging a terminal's selection by what was typed since, the key sender,
// all on the private display.
class TerminalX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(!environment().displayName().empty() && test::windowManagerRunning(),
            "Xvfb or openbox is not available");
        display = XOpenDisplay(environment().displayName().c_str());
        ASSERT_TRUE(display);
        active = std::make_unique<platform::X11ActiveWindow>(environment().displayName());
        platform::installActiveWindow(active.get());
        input = platform::X11InputThread::start(environment().displayName(), expected);
        ASSERT_TRUE(input);
        typing = std::make_unique<platform::TypingTimes>(*input, *active);
        board.judgeSelectionsBy(typing.get());
        platform::installPasteboard(&board);
        sender = platform::X11KeySender::open(environment().displayName(), expected);
        ASSERT_TRUE(sender);
        lexora::Clipboard::installKeyPoster(lexora::Clipboard::posterFor(*sender));
        privacy.states[platform::Privacy::accessibility] = platform::PrivacyState::granted;
        platform::installPrivacyAccess(&privacy);
        focus = std::make_unique<platform::X11WindowFocus>(display);
    }

    void TearDown() override
    {
        running.reset();
        lexora::Clipboard::installKeyPoster({});
        platform::installPrivacyAccess(nullptr);
        platform::installPasteboard(nullptr);
        platform::installActiveWindow(nullptr);
        if (display)
            XCloseDisplay(display);
    }

    static test::X11TestEnvironment& environment() { return test::x11TestEnvironment(); }

    // `program` running the input recorder, which writes what reaches it to `record`; its window,
    // once it is the active one.
    std::optional<unsigned long> startTerminal(
        const std::string& program, const std::string& windowClass, const std::filesystem::path& record)
    {
        running.reset();
        running = std::make_unique<test::ChildProcess>(TEST_DATA_DIR "/terminal/in-terminal",
            std::vector<std::string>{
                "LEXORA_TERMINAL=/usr/bin/" + program, "LEXORA_RECORD=" + record.string()});
        if (!test::spinUntil([&] { return std::filesystem::exists(record.string() + ".ready"); }, 30)
            || !test::activateClientOfClass(display, windowClass)
            || !test::spinUntil([&] { return active->frontWindowClass() == windowClass; }, 30))
            return std::nullopt;
        return focus->activeWindow();
    }

    // Types `keys` (key symbol names, "+" between the keys of a combination) through XTest, as
    // another program would, and waits until the input thread has told of the last.
    void typeKeys(const std::vector<std::string>& keys)
    {
        size_t told = 0;
        auto listening = input->listen([&](const platform::InputEvent& event) {
            if (event.kind == platform::InputEvent::Kind::keyUp)
                ++told;
        });
        size_t sent = 0;
        for (const std::string& combination : keys) {
            std::vector<KeyCode> codes;
            for (size_t from = 0; from <= combination.size();) {
                size_t plus = combination.find('+', from);
                std::string name = combination.substr(from, plus == std::string::npos ? plus : plus - from);
                codes.push_back(XKeysymToKeycode(display, XStringToKeysym(name.c_str())));
                from = plus == std::string::npos ? combination.size() + 1 : plus + 1;
            }
            for (KeyCode code : codes)
                XTestFakeKeyEvent(display, code, True, CurrentTime);
            for (auto code = codes.rbegin(); code != codes.rend(); ++code)
                XTestFakeKeyEvent(display, *code, False, CurrentTime);
            sent += codes.size();
        }
        XSync(display, False);
        EXPECT_TRUE(test::spinUntil([&] { return told >= sent; }, 30))
            << told << " of " << sent << " keys told";
    }

    Display* display = nullptr;
    std::unique_ptr<platform::X11ActiveWindow> active;
    platform::ExpectedEventQueue expected;
    std::unique_ptr<platform::X11InputThread> input;
    std::unique_ptr<platform::TypingTimes> typing;
    platform::QtPasteboard board;
    std::unique_ptr<platform::X11KeySender> sender;
    platform::sim::SimPrivacyAccess privacy;
    std::unique_ptr<platform::X11WindowFocus> focus;
    std::unique_ptr<test::ChildProcess> running;
};

} // namespace

// Real terminals running a program that records its input and signals: opening the panel with or
// without a selection, and pasting a result back, send it the pasted text and nothing else; no
// Ctrl+C, Ctrl+V or escape sequence reaches it. What the user selected before is selected after.
TEST_F(TerminalX11, TheProgramInATerminalGetsThePastedTextAndNothingElse)
{
    const struct {
        const char* program;
        const char* windowClass;
        // urxvt took no selection from the test's pointer on the private server.
        bool selectsByDrag;
    } terminals[] = {{"xterm", "XTerm", true}, {"urxvt", "URxvt", false}, {"sakura", "Sakura", true}};
    for (const auto& terminal : terminals) {
        SCOPED_TRACE(terminal.program);
        const std::string path = std::string("/usr/bin/") + terminal.program;
        LEXORA_REQUIRE(::access(path.c_str(), X_OK) == 0, path + " is not installed (scripts/setup)");
        test::TempDir dir;
        const auto record = dir / "input";
        auto window = startTerminal(terminal.program, terminal.windowClass, record);
        ASSERT_TRUE(window);

        auto nothingSelected = capture();
        ASSERT_TRUE(nothingSelected);
        EXPECT_EQ(nothingSelected->text, "");

        std::string selected;
        if (terminal.selectsByDrag) {
            selectFirstLine(display, *window);
            test::spinUntil([&] {
                selected = selectedText();
                return !selected.empty();
            });
            // A line selected to its end brings its line breaks.
            EXPECT_EQ(withoutLineEnds(selected), "ghbdtn");
        }

        bool pasted = false;
        lexora::Clipboard::paste("привет", std::nullopt, [&] { pasted = true; });
        EXPECT_TRUE(test::spinUntil([&] { return pasted && contents(record).size() >= 12; }));
        EXPECT_EQ(contents(record), "привет");
        if (terminal.selectsByDrag) {
            // Read through Qt, which may prefer a format with other line ends.
            std::string primary = QGuiApplication::clipboard()->text(QClipboard::Selection).toStdString();
            EXPECT_EQ(withoutLineEnds(primary), withoutLineEnds(selected));
        }
    }
}

// GNOME Terminal asks each new clipboard owner for its list of types and takes no paste before
// the answer comes; the other terminals paste at once. A paste reaches each, the first into a
// program not seen before and the next alike. GNOME Terminal's window is its server's, started
// on the session bus as a desktop session starts it.
TEST_F(TerminalX11, EveryTerminalTakesThePaste)
{
    LEXORA_REQUIRE(!environment().busAddress().empty(), "dbus-daemon is not available");
    // The session's services see the display and a UTF-8 locale, which GNOME Terminal requires.
    ASSERT_EQ(std::system(("dbus-update-activation-environment DISPLAY=" + environment().displayName()
                              + " LANG=C.UTF-8 LC_ALL=C.UTF-8")
                              .c_str()),
        0);
    const struct {
        const char* program;
        const char* windowClass;
    } terminals[] = {{"gnome-terminal", "Gnome-terminal"}, {"xfce4-terminal", "Xfce4-terminal"}, {"sakura", "Sakura"}};
    for (const auto& terminal : terminals) {
        SCOPED_TRACE(terminal.program);
        const std::string path = std::string("/usr/bin/") + terminal.program;
        LEXORA_REQUIRE(::access(path.c_str(), X_OK) == 0, path + " is not installed (scripts/setup)");
        test::TempDir dir;
        const auto record = dir / "input";
        ASSERT_TRUE(startTerminal(terminal.program, terminal.windowClass, record));
        auto front = active->frontApplication();
        ASSERT_TRUE(front && front->pid);
        std::string expected;
        for (const std::string text : {"привет", " мир"}) {
            bool pasted = false;
            lexora::Clipboard::paste(text, std::nullopt, [&] { pasted = true; });
            expected += text;
            EXPECT_TRUE(test::spinUntil([&] { return pasted && contents(record).size() >= expected.size(); }, 30));
            EXPECT_EQ(contents(record), expected);
        }
        // GNOME Terminal's window lives in its server, not in the program the test started.
        if (*front->pid != running->pid())
            ::kill(*front->pid, SIGTERM);
    }
}

// xterm keeps its selection after its text has left the screen (`clear`, the next command): once
// something was typed there since, the selection is not taken. A combination held with Ctrl or Alt
// may be a hotkey that never reached the terminal, and leaves it be.
TEST_F(TerminalX11, ASelectionTypedOverSinceItWasMadeIsNotTaken)
{
    LEXORA_REQUIRE(::access("/usr/bin/xterm", X_OK) == 0, "xterm is not installed (scripts/setup)");
    test::TempDir dir;
    auto window = startTerminal("xterm", "XTerm", dir / "input");
    ASSERT_TRUE(window);
    const struct {
        const char* what;
        std::vector<std::string> keys;
        bool stillSelected;
    } cases[] = {
        {"nothing typed", {}, true},
        {"a combination with Ctrl and Alt", {"Control_L+Alt_L+j"}, true},
        {"clear and Return", {"c", "l", "e", "a", "r", "Return"}, false},
        {"one letter", {"x"}, false},
    };
    std::optional<uint64_t> pressed;
    auto listening = input->listen([&](const platform::InputEvent& event) {
        if (event.kind == platform::InputEvent::Kind::buttonDown)
            pressed = event.timeMs;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pressed.reset();
        selectFirstLine(display, *window);
        // The selection this drag made, not the one left from the case before: the window
        // manager's click grab may hand the drag on late, after keys typed meanwhile.
        std::string selected;
        std::optional<uint32_t> taken;
        ASSERT_TRUE(test::spinUntil(
            [&] {
                taken = platform::selectionTime(display, "PRIMARY", std::chrono::milliseconds(250));
                selected = selectedText();
                return pressed && taken && *taken >= uint32_t(*pressed) && !selected.empty();
            },
            30))
            << "pressed at " << pressed.value_or(0) << ", selection taken at " << taken.value_or(0);
        typeKeys(c.keys);
        EXPECT_EQ(selectedText(), c.stillSelected ? selected : "");
    }
}

namespace {

// The switcher over a real terminal running bash: the user's keys from the server's own keyboard,
// the terminal read through accessibility, keys and the clipboard as the program has them.
class TerminalSwitcherX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& environment = test::x11TestEnvironment();
        LEXORA_REQUIRE(!environment.displayName().empty() && !environment.busAddress().empty()
                && test::windowManagerRunning(),
            "Xvfb, dbus-daemon or openbox is not available");
        const std::string& name = environment.displayName();
        display = XOpenDisplay(name.c_str());
        ASSERT_TRUE(display);
        ASSERT_EQ(std::system(("setxkbmap -display " + name + " -layout us,ru").c_str()), 0);
        user = std::make_unique<test::XvfbKeyboard>(display);
        LEXORA_REQUIRE(user->isAvailable(), "Xvfb has no keyboard device of its own");
        window = std::make_unique<platform::X11ActiveWindow>(name);
        platform::installActiveWindow(window.get());
        accessibility = std::make_unique<platform::AtspiAccessibility>(*window);
        platform::installAccessibility(accessibility.get());
        platform::installPasteboard(&board);
        ASSERT_TRUE(switcher.open(name));
        lexora::Clipboard::installKeyPoster(lexora::Clipboard::posterFor(*switcher.sender));
        ASSERT_TRUE(switcher.start(switcher.services(
            std::make_unique<lexora::X11SwitcherTap>(*switcher.input), *switcher.sender, *accessibility)));
    }

    void TearDown() override
    {
        switcher.stop();
        terminal.reset();
        lexora::Clipboard::installKeyPoster({});
        platform::installPasteboard(nullptr);
        platform::installAccessibility(nullptr);
        accessibility.reset();
        platform::installActiveWindow(nullptr);
        window.reset();
        user.reset();
        if (display) {
            XkbLockGroup(display, XkbUseCoreKbd, 0);
            XCloseDisplay(display);
        }
    }

    // `program` at bash's prompt, "ghbdtn" on the line above; its window once it is in front
    // and the prompt shows.
    std::optional<unsigned long> startBash(const std::string& program, const std::string& windowClass)
    {
        platform::X11WindowFocus focus(display);
        const auto previous = focus.activeWindow();
        terminal.reset();
        std::filesystem::remove(record.string() + ".ready");
        terminal = std::make_unique<test::ChildProcess>(TEST_DATA_DIR "/terminal/in-terminal",
            std::vector<std::string>{"LEXORA_TERMINAL=/usr/bin/" + program, "LEXORA_IN_TERMINAL=bash-prompt",
                "LEXORA_RECORD=" + record.string()});
        if (!test::spinUntil([&] { return std::filesystem::exists(record.string() + ".ready"); }, 30)
            || !test::activateClientOfClass(display, windowClass)
            || !test::spinUntil(
                [&] { return window->frontWindowClass() == windowClass && focus.activeWindow() != previous; },
                30)) {
            ADD_FAILURE() << "ready: " << std::filesystem::exists(record.string() + ".ready")
                          << ", in front: " << window->frontWindowClass() << " "
                          << focus.activeWindow().value_or(0) << " after " << previous.value_or(0);
            return std::nullopt;
        }
        // The switcher has been told of the new window, and forgot what was typed before it.
        bool told = false;
        base::mainLoop().post([&told] { told = true; });
        if (!test::spinUntil([&] { return told; }, 30))
            return std::nullopt;
        return focus.activeWindow();
    }

    void key(uint32_t xKeycode, bool down) { user->key(xKeycode, down); }
    void press(const char* keysym)
    {
        const uint32_t code = XKeysymToKeycode(display, XStringToKeysym(keysym));
        key(code, true);
        key(code, false);
    }
    // Each key has reached the switcher before the next.
    void typeSlowly(std::string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const auto stroke = lexora::BuiltinLayouts::us().stroke(std::string(1, text[i]));
            ASSERT_TRUE(stroke) << text[i];
            const uint32_t code = *platform::KeyCodes::xKeycode(stroke->keyCode);
            key(code, true);
            key(code, false);
            ASSERT_TRUE(test::spinUntil(
                [&] { return switcher.live->engine().buffer().text().ends_with(text.substr(0, i + 1)); }, 30))
                << switcher.live->engine().buffer().text();
        }
    }
    // Bash's command line, as bash holds it: asked for with Ctrl+X, Ctrl+L in the first layout.
    std::optional<std::string> commandLine()
    {
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XSync(display, False);
        const size_t before = contents(record).size();
        const uint32_t control = XKeysymToKeycode(display, XStringToKeysym("Control_L"));
        key(control, true);
        press("x");
        press("l");
        key(control, false);
        std::string all;
        if (!test::spinUntil(
                [&] { return (all = contents(record)).size() > before && all.ends_with("]"); }, 30))
            return std::nullopt;
        const std::string line = all.substr(before);
        return line.substr(1, line.size() - 2);
    }
    // The text before the terminal's caret, read through accessibility.
    std::string screenBeforeCaret()
    {
        auto element = accessibility->focusedElement(std::chrono::milliseconds(250));
        return element ? lexora::FocusedText(element).textBeforeCaret(64).value_or("") : std::string();
    }
    // The terminal's selection, read through accessibility.
    std::string selectedOnScreen()
    {
        auto element = accessibility->focusedElement(std::chrono::milliseconds(250));
        return element ? lexora::FocusedText(element).selectedText().value_or("") : std::string();
    }
    // Clicks `count` times at (x, y) of `terminal`, in one go, and waits until the input thread
    // has heard each press; their server times.
    std::optional<std::vector<uint64_t>> click(unsigned long terminal, int x, int y, int count)
    {
        std::vector<uint64_t> presses;
        auto listening = switcher.input->listen([&](const platform::InputEvent& event) {
            if (event.kind == platform::InputEvent::Kind::buttonDown)
                presses.push_back(event.timeMs);
        });
        int rootX = 0, rootY = 0;
        Window child = None;
        XTranslateCoordinates(display, terminal, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        for (int i = 0; i < count; ++i) {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        }
        XSync(display, False);
        if (!test::spinUntil([&] { return presses.size() >= size_t(count); }, 30))
            return std::nullopt;
        return presses;
    }
    // Double-clicks "ghbdtn" on the first line and waits until the terminal shows it selected by
    // these clicks; nothing may be typed before, as the window manager's click grab may hand the
    // clicks on after keys typed meanwhile, which break the double-click. A selection left from
    // before is let go first: a double-click on it may leave it as it was. Presses stamped
    // further apart than the double-click time are two clicks, and are made again a little aside,
    // so as to make no triple click with the old.
    ::testing::AssertionResult selectWordOnFirstLine(unsigned long terminal)
    {
        // GTK's default, with no XSETTINGS on the private server.
        constexpr uint64_t kDoubleClickMs = 400;
        if (!selectedOnScreen().empty()
            && (!click(terminal, 400, 8, 1)
                || !test::spinUntil([&] { return selectedOnScreen().empty(); }, 30)))
            return ::testing::AssertionFailure()
                << "the earlier selection stays: \"" << selectedOnScreen() << "\"";
        std::ostringstream tried;
        for (int x : {20, 28, 36, 12}) {
            auto presses = click(terminal, x, 8, 2);
            if (!presses)
                return ::testing::AssertionFailure() << tried.str() << "the presses were not heard";
            tried << "presses at " << (*presses)[0] << " and " << (*presses)[1] << "; ";
            if ((*presses)[1] - (*presses)[0] > kDoubleClickMs)
                continue;
            std::string selected;
            if (test::spinUntil([&] { return (selected = selectedOnScreen()) == "ghbdtn"; }, 30))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << tried.str() << "selected \"" << selected << "\"";
        }
        return ::testing::AssertionFailure() << tried.str() << "no double-click";
    }

    Display* display = nullptr;
    std::unique_ptr<test::XvfbKeyboard> user;
    std::unique_ptr<platform::X11ActiveWindow> window;
    std::unique_ptr<platform::AtspiAccessibility> accessibility;
    platform::QtPasteboard board;
    test::LiveSwitcherOnXvfb switcher;
    test::TempDir dir;
    std::filesystem::path record = dir / "input";
    std::unique_ptr<test::ChildProcess> terminal;
};

} // namespace

// In a terminal the text before the caret is only what the user typed there: the prompt is never
// converted, a word typed at it is, and a selection's conversion is typed at the cursor.
TEST_F(TerminalSwitcherX11, TheConversionKeyConvertsOnlyWhatTheUserTypedOrSelected)
{
    LEXORA_REQUIRE(::access("/usr/bin/sakura", X_OK) == 0, "sakura is not installed (scripts/setup)");
    const struct {
        const char* what;
        std::string typed;
        bool selectWord;
        // Typed after the selection and its Return: the selection leaves the screen.
        bool clearScreen;
        std::string commandLine;
    } cases[] = {
        {"nothing typed", "", false, false, ""},
        {"a word typed in the wrong layout", "ghbdtn", false, false, "привет"},
        {"a word selected", "", true, false, "привет"},
        {"a selection cleared off the screen", "", true, true, ""},
    };
    auto sakura = startBash("sakura", "Sakura");
    ASSERT_TRUE(sakura);
    ASSERT_TRUE(test::spinUntil([&] { return screenBeforeCaret().ends_with("user@host:~$ "); }, 30))
        << screenBeforeCaret();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.selectWord) {
            ASSERT_TRUE(selectWordOnFirstLine(*sakura));
        }
        if (c.clearScreen) {
            typeSlowly("clear");
            press("Return");
            ASSERT_TRUE(test::spinUntil([&] { return screenBeforeCaret() == "user@host:~$ "; }, 30))
                << screenBeforeCaret();
        }
        typeSlowly(c.typed);
        ASSERT_TRUE(test::spinUntil([&] { return switcher.live->engine().buffer().text() == c.typed; }, 30))
            << switcher.live->engine().buffer().text();

        // A press right after a conversion is dropped.
        auto& runner = switcher.live->runner();
        ASSERT_TRUE(test::spinUntil(
            [&] {
                return !runner.lastEnd()
                    || base::mainLoop().now() - *runner.lastEnd() > lexora::ManualConversion::kAfterFix;
            },
            30));
        const auto ended = runner.lastEnd();
        switcher.live->manualConvert(lexora::ManualScope::lastWord);
        ASSERT_TRUE(test::spinUntil(
            [&] { return !switcher.live->runner().working() && switcher.live->runner().lastEnd() != ended; },
            30));
        EXPECT_EQ(commandLine(), c.commandLine);
        // An empty command line for the next case.
        const uint32_t control = XKeysymToKeycode(display, XStringToKeysym("Control_L"));
        key(control, true);
        press("u");
        key(control, false);
        ASSERT_EQ(commandLine(), "");
    }
}
