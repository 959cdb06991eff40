// Filtering the icon catalog for one keystroke of the gallery's search (target ≤ 1 ms).
//
//   QT_QPA_PLATFORM=offscreen IconCatalogBench

#include "app/settings/IconCatalog.h"
#include "bench/OffscreenBenchmarks.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

void FilterCatalog(benchmark::State& state)
{
    const char* queries[] = {"", "п", "пи", "письмо", "globe", "звезда"};
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::IconCatalog::filtered(queries[i++ % std::size(queries)]));
}
BENCHMARK(FilterCatalog)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QGuiApplication>(argc, argv); }
