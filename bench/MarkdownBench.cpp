// Markdown of AI answers: 48 KB texts, adversarial ones included (unclosed emphasis and brackets
// cost the same as prose).
#include "core/transform/Markdown.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Times the HTML and the plain-text conversion of large Markdown texts, each made by repeating one
// short unit, whose index is the benchmark's argument and also picks the label.
struct Unit {
    const char* name;
    const char* text;
};

const Unit kUnits[] = {
    {"unclosed *", " *a"},
    {"unclosed _", " _a"},
    {"many **", "**a "},
    {"unclosed [](", "[](x"},
    {"unbalanced (", "[a](b(c"},
    {"backticks", "`"},
    {"prose", "Обычный **текст** с *курсивом*, `кодом` и [ссылкой](https://example.com).\n- пункт\n"},
};

std::string text48k(size_t unit)
{
    std::string text;
    // Adds whole units, so the text ends at 49,152 bytes or just past them; an empty unit would
    // never end the loop.
    while (text.size() < 48 * 1024)
        text += kUnits[unit].text;
    return text;
}

template <std::string (*Convert)(std::string_view)> void BM_Convert(benchmark::State& state)
{
    std::string text = text48k(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Convert(text));
    state.SetLabel(kUnits[state.range(0)].name);
}
// The range 0 to 6 covers the seven units; a new unit needs both ranges raised.
BENCHMARK(BM_Convert<lexora::Markdown::html>)
    ->Name("BM_Html")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert<lexora::Markdown::plain>)
    ->Name("BM_Plain")
    ->DenseRange(0, 6)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
