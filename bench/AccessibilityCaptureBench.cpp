/*
 * Times two reads of another process's text field over AT-SPI: the selection, and the text before
 * the caret. main() enters the X test environment, installs the main loop, active window and
 * accessibility objects, then starts the helper program whose line edit is read. Both benchmarks
 * share that helper, and each one first places the selection it needs, so neither depends on the
 * other's order. Every iteration also checks the text it got, so a failed read is reported as an
 * error and not as a fast time.
 */
#include "app/textio/ContextCapture.h"
#include "app/textio/FocusedText.h"
#include "base/qt/QtMainLoop.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/permissions/PrivacyAccess.h"
#include "platform/windows/X11ActiveWindow.h"
#include "tests/platform_x11/X11TestEnvironment.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {
std::unique_ptr<test::ChildProcess> helper;

// Gives the helper's line edit the focus with start..end selected and waits until AT-SPI sees it.
bool focusLine(int start, int end)
{
    helper->send("focus line " + std::to_string(start) + " " + std::to_string(end));
    helper->readLine();
    // The helper's reply alone is not enough: the loop goes on until the selection can be read
    // back. The range holds a start and a length, so 6 and 11 become {6, 5}.
    return test::spinUntil([&] {
        auto element = platform::accessibility().focusedElement(250ms);
        return element && element->selectedRange() == platform::TextRange{start, end - start};
    });
}
} // namespace

// The panel's capture of a selection in a Qt application over AT-SPI, on a private X server and bus.
static void CaptureFromAQtApplication(benchmark::State& state)
{
    if (!helper || !focusLine(6, 11)) {
        state.SkipWithError("the helper application did not start");
        return;
    }
    for (auto _ : state) {
        std::optional<lexora::CapturedContext> context;
        // The result is checked right after the call, so the callback has to run before capture()
        // returns for the round to pass.
        lexora::ContextCapture::capture(false, [&](lexora::CapturedContext captured) { context = captured; });
        if (!context || context->text != "world")
            state.SkipWithError("the capture did not read the selection");
    }
}
BENCHMARK(CaptureFromAQtApplication)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The switcher's check before it retypes: the focused field, whether it is a password field, and
// the text before the caret, as one group of reads under the switcher's time-out.
static void ReadBeforeTheCaretInAQtApplication(benchmark::State& state)
{
    // Equal ends make a bare caret at 11; the 7 characters before it, 4 to 11, are "o world".
    if (!helper || !focusLine(11, 11)) {
        state.SkipWithError("the helper application did not start");
        return;
    }
    for (auto _ : state) {
        auto focused = lexora::FocusedText::current(lexora::FocusedText::kSwitcherTimeout);
        std::optional<std::string> before;
        if (focused && !focused->isSecure())
            before = focused->textBeforeCaret(7);
        if (before != "o world")
            state.SkipWithError("the read did not return the text before the caret");
    }
}
BENCHMARK(ReadBeforeTheCaretInAQtApplication)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    if (!test::enterX11TestEnvironment())
        return 1;
    QApplication app(argc, argv);
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    platform::privacyAccess().request(platform::Privacy::accessibility, [](bool) {});

    platform::X11ActiveWindow window;
    platform::installActiveWindow(&window);
    platform::AtspiAccessibility accessibility(window);
    platform::installAccessibility(&accessibility);
    helper = std::make_unique<test::ChildProcess>(
        "./accessible_helper", std::vector<std::string>{"QT_QPA_PLATFORM=xcb"});
    std::string ready = helper->readLine();
    if (ready.starts_with("ready ")) {
        Display* display = XOpenDisplay(nullptr);
        // The helper announces its window as "ready <id>"; the id stays an unsigned long because
        // Xlib reads format 32 data as an array of longs.
        unsigned long id = std::stoul(ready.substr(6));
        // Names the helper's window as the active one on the root window, a property a window
        // manager normally keeps. XCloseDisplay then flushes the request.
        XChangeProperty(display, DefaultRootWindow(display),
            XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&id), 1);
        XCloseDisplay(display);
    } else {
        // A null helper makes both benchmarks skip with an error.
        helper.reset();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    helper.reset();
    // The installed objects live in this stack frame, so their pointers are withdrawn before it
    // ends.
    platform::installAccessibility(nullptr);
    platform::installActiveWindow(nullptr);
    return 0;
}
