// The snippet matcher on every typed key, with a thousand snippets.
#include "core/snippets/SnippetMatcher.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_TypeOneKeyWithThousandSnippets(benchmark::State& state)
{
    std::vector<lexora::Snippet> snippets;
    for (int i = 0; i < 1000; ++i)
        snippets.push_back({std::to_string(i), ";сниппет" + std::to_string(i), "текст", true});
    lexora::SnippetMatcher matcher(snippets);
    // Ordinary words, then a ";" that opens like every keyword and an "x" that breaks it off. No
    // keyword is ever completed, and the matcher keeps its state as the twelve keys repeat.
    const std::vector<std::string> keys = {"п", "р", "и", "в", "е", "т", " ", "м", "и", "р", ";", "x"};
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(matcher.type(keys[next]));
        next = (next + 1) % keys.size();
    }
}
BENCHMARK(BM_TypeOneKeyWithThousandSnippets)->Unit(benchmark::kMicrosecond);

// A combining mark typed onto a character that already carries thousands.
void BM_TypeAMarkOntoALongCharacter(benchmark::State& state)
{
    lexora::SnippetMatcher matcher({{"1", ";sig", "text", true}});
    matcher.type("a");
    // The first 10,000 combining accents are typed outside the timing; each timed call then adds
    // one more to the same "a".
    for (int i = 0; i < 10000; ++i)
        matcher.type("\u0301");
    for (auto _ : state)
        benchmark::DoNotOptimize(matcher.type("\u0301"));
}
BENCHMARK(BM_TypeAMarkOntoALongCharacter)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
