// The start-up cost of What's New: reading and parsing the shipped changelog (the copy in the
// resource folder beside this program) and deciding whether there is news. Target: ≤ 2 ms.
//
//   ChangelogBench

#include "kit/changelog/Changelog.h"
#include "kit/changelog/WhatsNew.h"
#include "kit/diagnostics/MainBundle.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"

#include <benchmark/benchmark.h>

namespace {

void ParseShippedChangelogAndDecide(benchmark::State& state)
{
    base::AppInfo info;
    info.name = "Lexora";
    info.version = "0.1.0";
    orvane::setMainAppInfo(info);
    platform::sim::MemoryUserDefaults defaults;
    const orvane::WhatsNewTracker tracker{&defaults, orvane::kLastSeenVersionKey};
    tracker.markSeen("0.0.1");
    if (!orvane::Changelog::bundled()) {
        state.SkipWithError("no changelog beside the program: build the LexoraChangelog target");
        return;
    }
    for (auto _ : state) {
        const auto changelog = orvane::Changelog::bundled();
        benchmark::DoNotOptimize(orvane::WhatsNew::hasUpdate(changelog, tracker));
    }
}
BENCHMARK(ParseShippedChangelogAndDecide)->Unit(benchmark::kMicrosecond);

// A damaged or hostile file: one release of many sections.
void ParseAReleaseOfManySections(benchmark::State& state)
{
    std::string text = "## 1.0\n";
    for (int i = 0; i < state.range(0); ++i)
        text += "### " + std::to_string(i) + "\n- x\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane::Changelog::parse(text, false));
}
BENCHMARK(ParseAReleaseOfManySections)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
