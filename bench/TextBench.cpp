/*
 * Times grapheme counting, lowercasing and canonical comparison on short strings. The first two
 * take an index into one shared word table and label each result with its word, while the
 * comparisons use fixed strings. Results pass through DoNotOptimize, since the compiler could
 * otherwise drop calls whose values go unused.
 */
#include "base/Text.h"

#include <benchmark/benchmark.h>

namespace {

// Both DenseRange(0, 4) registrations index this table, so a sixth word needs their upper bound
// raised to 5.
const std::string kWords[] = {"hello", "привет", "ёлка", "e\u0301te", "\U0001F44D\U0001F3FD"};

void graphemeCount(benchmark::State& state)
{
    const std::string& word = kWords[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(base::graphemeCount(word));
    }
    state.SetLabel(word);
}
BENCHMARK(graphemeCount)->DenseRange(0, 4);

void lowercased(benchmark::State& state)
{
    const std::string& word = kWords[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(base::lowercased(word));
    }
    state.SetLabel(word);
}
BENCHMARK(lowercased)->DenseRange(0, 4);

void canonicallyEqual(benchmark::State& state)
{
    const std::string composed = "\u0439\u043E\u0434"; // йод
    const std::string decomposed = "\u0438\u0306\u043E\u0434"; // й decomposed
    const std::string other = "\u0438\u043E\u0434"; // иод
    // One iteration makes three comparisons, so the time shown is their sum.
    for (auto _ : state) {
        benchmark::DoNotOptimize(base::canonicallyEqual(composed, composed));
        benchmark::DoNotOptimize(base::canonicallyEqual(composed, other));
        benchmark::DoNotOptimize(base::canonicallyEqual(composed, decomposed));
    }
}
BENCHMARK(canonicallyEqual);

void canonicallyEqualAscii(benchmark::State& state)
{
    for (auto _ : state) {
        // Equal lengths and a difference only in the last letter: neither the size nor the first
        // bytes settle the answer.
        benchmark::DoNotOptimize(base::canonicallyEqual("hello", "hellp"));
    }
}
BENCHMARK(canonicallyEqualAscii);

} // namespace

BENCHMARK_MAIN();
