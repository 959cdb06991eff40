#include "app/textio/Clipboard.h"
#include "app/textio/ContextCapture.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/InputEvent.h"
#include "platform/events/TypingTimes.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/X11KeySender.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/windows/X11ActiveWindow.h"
#include "platform/windows/X11WindowFocus.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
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
        if (!test::spinUntil(
                [&] {
                    return std::filesystem::exists(record.string() + ".ready")
                        && active->frontWindowClass() == windowClass;
                },
                30))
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selectFirstLine(display, *window);
        std::string selected;
        ASSERT_TRUE(test::spinUntil(
            [&] {
                selected = selectedText();
                return !selected.empty();
            },
            30));
        typeKeys(c.keys);
        EXPECT_EQ(selectedText(), c.stillSelected ? selected : "");
    }
}
