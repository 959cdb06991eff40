// One whole-character search in a long snippet, in scripts whose characters join several code
// points, with no match (every candidate checked). Target: ≤ 2 ms over 48 KB.
#include "core/panel/SearchText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Script {
    const char* unit; // one character, whose first code point is the part searched
    const char* part;
};

constexpr Script kScripts[] = {
    {"\u0915\u093F", "\u0915"}, // Devanagari
    {"\u0E01\u0E34", "\u0E01"}, // Thai
    {"\u0628\u064E", "\u0628"}, // Arabic with a mark
    {"e\u0301", "e"},           // combining Latin
    {"\u0434\u0430", "\u0436"}, // Cyrillic, found nowhere
};

void BM_ContainsIn48KB(benchmark::State& state)
{
    const Script& script = kScripts[state.range(0)];
    std::string text;
    while (text.size() < 48 * 1024)
        text += script.unit;
    state.SetLabel(script.unit);
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::SearchText::contains(text, script.part));
}
BENCHMARK(BM_ContainsIn48KB)->DenseRange(0, std::size(kScripts) - 1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
