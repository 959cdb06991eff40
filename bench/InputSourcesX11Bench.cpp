// Selecting an input source on a private Xvfb until the server confirms it.
#include "app/switcher/InputSources.h"
#include "base/ManualMainLoop.h"
#include "platform/input_sources/XkbKeyboardSources.h"
#include "tests/support/XvfbServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

void selectConfirmed(benchmark::State& state)
{
    test::XvfbServer server;
    // Three layouts, two of which the loop selects by turns; a non-zero exit of setxkbmap skips
    // the benchmark as a missing server does.
    std::string command = "setxkbmap -display " + server.name() + " -layout us,ru,ua";
    if (!server.display() || std::system(command.c_str()) != 0) {
        state.SkipWithError("Xvfb is not available");
        return;
    }
    base::ManualMainLoop loop;
    base::installMainLoop(&loop);
    auto system = platform::XkbKeyboardSources::open(server.name());
    lexora::InputSources sources(*system);
    sources.refresh();
    // Taken by turns, so that each selection asks for a change; the first is Russian, as us leads
    // the layout list.
    const std::string ids[] = {"com.apple.keylayout.RussianWin", "com.apple.keylayout.US"};
    size_t next = 0;
    std::vector<double> timings;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bool confirmed = false;
        // A callback with false leaves confirmed unset, which ends as a failed switch after 30
        // turns (300 ms of virtual time).
        sources.select(ids[next++ % 2], [&](bool done) { confirmed = done; });
        // A slow server would be polled every 10 ms; the virtual clock stands in for the wait.
        for (int i = 0; i < 30 && !confirmed; ++i)
            loop.advance(std::chrono::milliseconds(10));
        // Real time, so the virtual waits add only the work done in them.
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!confirmed) {
            state.SkipWithError("the server did not switch");
            break;
        }
        state.SetIterationTime(seconds);
        timings.push_back(seconds * 1000);
    }
    if (!timings.empty()) {
        std::sort(timings.begin(), timings.end());
        // Index n * 99 / 100: of 200 timings 198, the 199th smallest; up to 100 timings it is the
        // largest.
        state.counters["p99_ms"] = timings[std::min(timings.size() - 1, timings.size() * 99 / 100)];
    }
    base::installMainLoop(nullptr);
}
BENCHMARK(selectConfirmed)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
