// Markdown of AI answers: 48 KB texts, adversarial ones included (unclosed emphasis and brackets
// cost the same as prose).
#include "core/transform/Markdown.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const kUnits[] = {
    " *a",
    " _a",
    "**a ",
    "[](x",
    "[a](b(c",
    "`",
    "Обычный **текст** с *курсивом*, `кодом` и [ссылкой](https://example.com).\n- пункт\n",
};

std::string text48k(size_t unit)
{
    std::string text;
    while (text.size() < 48 * 1024)
        text += kUnits[unit];
    return text;
}

void BM_Html(benchmark::State& state)
{
    std::string text = text48k(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::Markdown::html(text));
    state.SetLabel(kUnits[state.range(0)]);
}
BENCHMARK(BM_Html)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_Plain(benchmark::State& state)
{
    std::string text = text48k(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::Markdown::plain(text));
    state.SetLabel(kUnits[state.range(0)]);
}
BENCHMARK(BM_Plain)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
