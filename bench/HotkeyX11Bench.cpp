// Global hotkeys on a private Xvfb: from the key event to the handler, and the wait of a single
// tap whose key also has a double-tap binding.
// Qt before Xlib: Xlib's macros break Qt's headers.
#include <QCoreApplication>

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/ModifierTaps.h"
#include "base/qt/QtMainLoop.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"
#include "platform/hotkeys/X11HotkeyRegistrar.h"
#include "platform/keys/KeyCodes.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// A private X server with the whole hotkey chain on it. Parts are built from ones declared above
// them (center from registrar, taps from input and center), so the order of the members matters:
// they are destroyed in reverse, users before what they use.
struct Desktop {
    test::XvfbServer server;
    platform::ExpectedEventQueue queue;
    std::unique_ptr<platform::X11HotkeyRegistrar> registrar;
    std::unique_ptr<platform::X11InputThread> input;
    std::unique_ptr<lexora::HotkeyCenter> center;
    std::unique_ptr<lexora::ModifierTaps> taps;
    Clock::time_point firedAt;
    // Runs up and is never reset, so a benchmark notes the count before a key and waits for one
    // more.
    int fired = 0;

    bool start()
    {
        if (!server.display())
            return false;
        registrar = platform::X11HotkeyRegistrar::open(server.name());
        input = platform::X11InputThread::start(server.name(), queue);
        if (!registrar || !input)
            return false;
        center = std::make_unique<lexora::HotkeyCenter>(*registrar);
        taps = std::make_unique<lexora::ModifierTaps>(*input, *center);
        // Captures this: the Desktop must stay where it is for as long as center can call the
        // handler.
        center->handler = [this](const lexora::HotkeyTarget&) {
            firedAt = Clock::now();
            ++fired;
        };
        lexora::HotkeyBindings bindings;
        bindings.map["emoji"] = {lexora::Hotkey::combo(14, {lexora::HotkeyModifiers::command})};
        bindings.map["panel"] = {lexora::Hotkey::tap(lexora::ModifierKey::rightShift)};
        // Shares its key with the tap above, so a single tap can only be told apart once no second
        // one has followed.
        bindings.map["layout.undo"] = {lexora::Hotkey::doubleTap(lexora::ModifierKey::rightShift)};
        center->apply(bindings);
        return true;
    }

    // Precondition: the position has an X keycode, as the optional is dereferenced unchecked.
    unsigned int x(int64_t position) { return *platform::KeyCodes::xKeycode(position); }

    // Runs the Qt event loop here until the running total reaches count, not for count new fires.
    // The last check looks at fired, not the clock, so a fire in the final slice still counts.
    bool waitForFire(int count, std::chrono::seconds limit = std::chrono::seconds(5))
    {
        auto deadline = Clock::now() + limit;
        while (fired < count && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return fired >= count;
    }
};

Desktop* desktop = nullptr;

void BM_KeyEventToHotkeyHandler(benchmark::State& state)
{
    if (!desktop) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    Display* d = desktop->server.display();
    for (auto _ : state) {
        int before = desktop->fired;
        // The held key goes down first, and XSync waits until the server has handled it, so that
        // only the second key is timed.
        XTestFakeKeyEvent(d, desktop->x(55), True, CurrentTime);
        XSync(d, False);
        auto sent = Clock::now();
        XTestFakeKeyEvent(d, desktop->x(14), True, CurrentTime);
        XFlush(d);
        if (!desktop->waitForFire(before + 1)) {
            state.SkipWithError("the hotkey did not fire");
            return;
        }
        // Ends at the handler's own time stamp, not when the waiting loop notices it.
        state.SetIterationTime(std::chrono::duration<double>(desktop->firedAt - sent).count());
        XTestFakeKeyEvent(d, desktop->x(14), False, CurrentTime);
        XTestFakeKeyEvent(d, desktop->x(55), False, CurrentTime);
        XSync(d, False);
    }
}

void BM_SingleTapWaitsForADoubleTap(benchmark::State& state)
{
    if (!desktop) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    test::XvfbKeyboard user(desktop->server.display());
    if (!user.isAvailable()) {
        state.SkipWithError("Xvfb has no keyboard device of its own");
        return;
    }
    for (auto _ : state) {
        int before = desktop->fired;
        user.key(desktop->x(60), true);
        XSync(desktop->server.display(), False);
        user.key(desktop->x(60), false);
        XSync(desktop->server.display(), False);
        // Taken after the XSync, so that round trip is not counted.
        auto released = Clock::now();
        if (!desktop->waitForFire(before + 1)) {
            state.SkipWithError("the tap did not fire");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(desktop->firedAt - released).count());
        // Far enough apart that the next tap is no second tap of this one.
        auto quiet = Clock::now() + std::chrono::milliseconds(450);
        while (Clock::now() < quiet)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
// Nearest rank on a sorted copy: of 60 values index 57, the 58th smallest; of 20 values index 19,
// so there p95 equals the max.
double p95(const std::vector<double>& v)
{
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.95))];
}

// One measurement per repetition: the spread is what counts.
void distribution(benchmark::internal::Benchmark* b, int repetitions)
{
    // Manual time takes the value from SetIterationTime. More than one iteration would be averaged
    // into a repetition's time and hide the slow events.
    b->UseManualTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", minOf)
        ->ComputeStatistics("p95", p95)
        ->ComputeStatistics("max", maxOf)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_KeyEventToHotkeyHandler)->Apply([](auto* b) { distribution(b, 60); });
// Each tap is followed by 450 ms of quiet, so 20 repetitions take at least 9 seconds.
BENCHMARK(BM_SingleTapWaitsForADoubleTap)->Apply([](auto* b) { distribution(b, 20); });

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    Desktop shared;
    // On failure desktop stays null: the benchmarks still run, and each skips with an error.
    if (shared.start())
        desktop = &shared;
    else
        std::fprintf(stderr, "Xvfb, XInput 2.1 or XTEST is not available\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
