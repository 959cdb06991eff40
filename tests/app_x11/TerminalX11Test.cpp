#include "app/textio/Clipboard.h"
#include "app/textio/ContextCapture.h"
#include "platform/events/ExpectedEventQueue.h"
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

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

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

} // namespace

// Real terminals running a program that records its input and signals: opening the panel with or
// without a selection, and pasting a result back, send it the pasted text and nothing else; no
// Ctrl+C, Ctrl+V or escape sequence reaches it.
TEST(TerminalX11, TheProgramInATerminalGetsThePastedTextAndNothingElse)
{
    auto& environment = test::x11TestEnvironment();
    LEXORA_REQUIRE(!environment.displayName().empty() && test::windowManagerRunning(),
        "Xvfb or openbox is not available");
    Display* display = XOpenDisplay(environment.displayName().c_str());
    ASSERT_TRUE(display);
    platform::X11ActiveWindow active(environment.displayName());
    platform::installActiveWindow(&active);
    platform::QtPasteboard board;
    platform::installPasteboard(&board);
    platform::ExpectedEventQueue expected;
    auto sender = platform::X11KeySender::open(environment.displayName(), expected);
    ASSERT_TRUE(sender);
    lexora::Clipboard::installKeyPoster(lexora::Clipboard::posterFor(*sender));
    platform::sim::SimPrivacyAccess privacy;
    privacy.states[platform::Privacy::accessibility] = platform::PrivacyState::granted;
    platform::installPrivacyAccess(&privacy);
    platform::X11WindowFocus focus(display);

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
        test::ChildProcess running(TEST_DATA_DIR "/terminal/in-terminal",
            {"LEXORA_TERMINAL=" + path, "LEXORA_RECORD=" + record.string()});
        ASSERT_TRUE(test::spinUntil(
            [&] {
                return std::filesystem::exists(record.string() + ".ready")
                    && active.frontWindowClass() == terminal.windowClass;
            },
            30));
        auto window = focus.activeWindow();
        ASSERT_TRUE(window);

        auto nothingSelected = capture();
        ASSERT_TRUE(nothingSelected);
        EXPECT_EQ(nothingSelected->text, "");

        if (terminal.selectsByDrag) {
            selectFirstLine(display, *window);
            std::string selected;
            test::spinUntil([&] {
                selected = capture().value_or(lexora::CapturedContext{}).text;
                return !selected.empty();
            });
            // A line selected to its end brings its line breaks.
            EXPECT_EQ(selected.substr(0, selected.find_last_not_of("\r\n") + 1), "ghbdtn");
        }

        bool pasted = false;
        lexora::Clipboard::paste("привет", std::nullopt, [&] { pasted = true; });
        EXPECT_TRUE(test::spinUntil([&] { return pasted && contents(record).size() >= 12; }));
        EXPECT_EQ(contents(record), "привет");
    }

    lexora::Clipboard::installKeyPoster({});
    platform::installPrivacyAccess(nullptr);
    platform::installPasteboard(nullptr);
    platform::installActiveWindow(nullptr);
    XCloseDisplay(display);
}
