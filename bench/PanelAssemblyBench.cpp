// The rows of one panel opening, and the visible rows at each keystroke of a search.
#include "app/panel/PanelProviders.h"
#include "bench/PanelBenchFixture.h"
#include "core/panel/PanelSearch.h"

#include <benchmark/benchmark.h>

namespace {

// Times the building of panel rows over one shared simulated desktop, for a short link and for a
// selection of ten megabytes. Both benchmarks make their context before the timed loop, so copying
// the text into it is not measured.
bench::PanelDesktop& fixture()
{
    // Built at the first call and kept until the process exits, so both benchmarks read the same
    // model.
    static bench::PanelDesktop shared;
    return shared;
}

lexora::CapturedContext capture(std::string text)
{
    lexora::CapturedContext context;
    context.text = std::move(text);
    context.clipboard = "буфер";
    context.appName = "Редактор";
    return context;
}

void BM_AssembleRowsAtOpening(benchmark::State& state)
{
    auto context = capture("https://example.org/page");
    size_t rows = 0;
    for (auto _ : state)
        rows = lexora::PanelProviders::items(context, fixture().model).size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_AssembleRowsAtOpening)->Unit(benchmark::kMicrosecond);

void BM_AssembleRowsOverTenMegabytes(benchmark::State& state)
{
    std::string big;
    // Whole lines are added, so the text passes 10,485,760 bytes by less than one line.
    while (big.size() < 10 * 1024 * 1024)
        big += "Строка длинного выделенного текста, line of a long selection.\n";
    auto context = capture(big);
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::PanelProviders::items(context, fixture().model));
}
BENCHMARK(BM_AssembleRowsOverTenMegabytes)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
