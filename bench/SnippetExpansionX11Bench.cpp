// Snippet expansion end to end on a private X server: from the keyword's last key on the Xvfb
// keyboard until the snippet is pasted into a Qt field and the clipboard restored.
// Qt before Xlib: Xlib's macros break Qt's headers.
#include <QApplication>

#include "app/stores/SettingsStore.h"
#include "app/stores/Storage.h"
#include "app/textio/Clipboard.h"
#include "app/textio/SnippetExpander.h"
#include "app/textio/TextBackends.h"
#include "base/qt/QtMainLoop.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/X11KeySender.h"
#include "tests/platform_x11/X11TestEnvironment.h"

#include <benchmark/benchmark.h>

#include "tests/support/XvfbKeyboard.h"

#include <X11/Xatom.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// What the benchmark needs from main's setup. The settings are built from the storage and the
// expander is given the settings, so the order of the members matters both for construction and
// for destruction.
struct Desktop {
    Display* display = nullptr;
    std::unique_ptr<test::XvfbKeyboard> user;
    lexora::Storage storage{lexora::AppDatabase::inMemory(), std::nullopt};
    std::unique_ptr<lexora::SettingsStore> settings = std::make_unique<lexora::SettingsStore>(storage);
    std::unique_ptr<lexora::SnippetExpander> expander;
};
// Stays null until every step of the setup in main has succeeded; the benchmark takes null as its
// sign to report an error.
Desktop* desktop = nullptr;

// Presses and releases one key on the server's keyboard. The keycode is dereferenced unchecked, so
// the position must be one that has an X keycode.
void typePosition(int64_t position)
{
    unsigned int keycode = *platform::KeyCodes::xKeycode(position);
    desktop->user->key(keycode, true);
    desktop->user->key(keycode, false);
}

} // namespace

static void ExpandInAQtField(benchmark::State& state)
{
    if (!desktop) {
        state.SkipWithError("the desktop did not start");
        return;
    }
    lexora::SnippetEngine& engine = desktop->expander->engine();
    for (auto _ : state) {
        typePosition(41); // ;
        typePosition(0); // a
        // The clock may start only once both earlier keys have reached the matcher, or their
        // delivery would be measured too. The exact comparison also requires that nothing is left
        // over from the previous expansion.
        test::spinUntil([&] { return engine.matcher.buffer() == ";a"; }, 5);
        auto start = std::chrono::steady_clock::now();
        typePosition(11); // b
        // Two waits are needed: right after the key the engine is not expanding yet, so waiting
        // only for the end would succeed at once.
        bool done = test::spinUntil([&] { return engine.isExpanding(); }, 5)
            && test::spinUntil([&] { return !engine.isExpanding(); }, 5);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!done)
            state.SkipWithError("the keyword was not expanded");
    }
    std::string expected;
    for (int64_t i = 0; i < state.iterations(); ++i)
        expected += "текст";
    auto field = platform::accessibility().focusedElement(std::chrono::milliseconds(250));
    bool pasted = test::spinUntil(
        [&] {
            // Text 11 units long stands before the caret at the start, and each snippet adds 5, so
            // after 10 iterations this reads 50 units from offset 11. A leftover keyword or a lost
            // paste makes the comparison fail.
            return field && field->text({11, int64_t(5 * state.iterations())}) == expected;
        },
        5);
    if (!pasted)
        state.SkipWithError("the field does not hold the snippets");
}
// The fixed count makes the library run the function once, without trial runs. The final check
// relies on that, as it expects the field to hold only this run's snippets after offset 11.
BENCHMARK(ExpandInAQtField)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv)
{
    if (!test::enterX11TestEnvironment())
        return 1;
    auto& environment = test::x11TestEnvironment();
    QApplication app(argc, argv);
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    lexora::TextBackends backends;

    Desktop state;
    auto helper = std::make_unique<test::ChildProcess>("./accessible_helper",
        std::vector<std::string>{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb"});
    platform::ExpectedEventQueue queue;
    auto input = platform::X11InputThread::start(environment.displayName(), queue);
    auto sender = platform::X11KeySender::open(environment.displayName(), queue);
    std::string ready = helper->readLine();
    state.display = XOpenDisplay(nullptr);
    // The helper announces itself with "ready " and its window's number; substr(6) skips those six
    // characters.
    if (ready.starts_with("ready ") && input && sender && state.display) {
        unsigned long window = std::stoul(ready.substr(6));
        // Focusing a window that is not viewable is an X error (BadMatch), so the mapping is
        // awaited first.
        test::spinUntil([&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(state.display, window, &attributes)
                && attributes.map_state == IsViewable;
        });
        XSetInputFocus(state.display, window, RevertToParent, CurrentTime);
        // A window manager normally keeps this property; here it is written by hand. For format 32
        // Xlib reads an array of longs, which is why the window is held in an unsigned long.
        XChangeProperty(state.display, DefaultRootWindow(state.display),
            XInternAtom(state.display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&window), 1);
        XFlush(state.display);
        helper->send("focus line 11 11");
        // Waits for the helper's answer, so that the caret is placed before any key is typed.
        helper->readLine();
        state.user = std::make_unique<test::XvfbKeyboard>(state.display);
        lexora::Clipboard::installKeyPoster(lexora::Clipboard::posterFor(*sender));
        state.expander = std::make_unique<lexora::SnippetExpander>(
            *sender, [&]() -> platform::InputEventSource* { return input.get(); }, *state.settings,
            std::function<bool()>{});
        state.expander->engine().matcher.update({{"S", ";ab", "текст", true}});
        state.expander->start();
        if (state.user->isAvailable() && test::spinUntil([&] { return input->isListening(); }))
            desktop = &state;
    }
    // The benchmarks run even after a failed setup, so the failure shows up in the results as an
    // error.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    desktop = nullptr;
    // The expander refers to the sender and the input thread, which are declared after state and
    // would be destroyed before it. The keyboard likewise has to go before its display connection
    // is closed.
    state.expander.reset();
    state.user.reset();
    helper.reset();
    if (state.display)
        XCloseDisplay(state.display);
    return 0;
}
