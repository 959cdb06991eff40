// The emoji catalog: loading and indexing the bundled data on a worker thread, what it keeps
// resident, and a search per keystroke over the whole catalog with the picker's limit.
#include "core/emoji/EmojiCatalog.h"
#include "core/panel/SearchText.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The resident set of the process, in bytes.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Runs first, in a fresh process: what one catalog adds to the resident set, load included.
void BM_LoadAndIndexResident(benchmark::State& state)
{
    std::unique_ptr<lexora::EmojiCatalog> catalog;
    // The process has its case tables loaded already when the warm-up runs.
    benchmark::DoNotOptimize(lexora::SearchText::folded("Ǆ ΟΔΟΣ"));
    double before = residentBytes();
    for (auto _ : state)
        catalog = std::make_unique<lexora::EmojiCatalog>();
    state.counters["emoji"] = static_cast<double>(catalog->all().size());
    state.counters["resident_MB"] = (residentBytes() - before) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadAndIndexResident)->Iterations(1)->Unit(benchmark::kMillisecond);

// As the warm-up does it: the whole load on a thread of its own.
void BM_LoadAndIndexOnWorker(benchmark::State& state)
{
    for (auto _ : state) {
        std::thread worker([] {
            lexora::EmojiCatalog catalog;
            benchmark::DoNotOptimize(catalog.all().data());
        });
        worker.join();
    }
}
BENCHMARK(BM_LoadAndIndexOnWorker)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Queries as they grow key by key, in both languages, with words that match many emoji, few
// or none (the last walk the whole index).
const std::vector<std::string>& keystrokes()
{
    static const std::vector<std::string> queries = [] {
        std::vector<std::string> typed;
        for (std::string word : {"кошка", "сердце", "smile", "флаг", "рука тон", "red heart", "щщщ", "zzz"}) {
            size_t at = 0;
            while (at < word.size()) {
                at += (static_cast<unsigned char>(word[at]) < 0x80) ? 1 : 2;
                typed.push_back(word.substr(0, at));
            }
        }
        return typed;
    }();
    return queries;
}

void BM_SearchPerKeystroke(benchmark::State& state)
{
    const lexora::EmojiCatalog& catalog = lexora::EmojiCatalog::shared();
    const auto& queries = keystrokes();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.search(queries[next], 200));
        next = (next + 1) % queries.size();
    }
}
BENCHMARK(BM_SearchPerKeystroke)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The slowest keystroke: a word that matches nothing walks every entry.
void BM_SearchNoMatch(benchmark::State& state)
{
    const lexora::EmojiCatalog& catalog = lexora::EmojiCatalog::shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(catalog.search("щщщ", 200));
}
BENCHMARK(BM_SearchNoMatch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
