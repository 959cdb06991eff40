/*
 * Measures how long about 100 KB of generated HTML takes to become Markdown. Both benchmarks use
 * the same generator: one passes the raw HTML to lexora::markdown in each iteration, the other
 * parses it once before timing and repeats only RichText::markdown on the result. Their times can
 * therefore be compared directly.
 */
#include "app/textio/HtmlReader.h"
#include "app/textio/RichTextDocuments.h"
#include "bench/OffscreenBenchmarks.h"
#include "core/richtext/RichText.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// About 100 KB of clipboard HTML: paragraphs with inline styles, headings and lists.
std::string hundredKilobytesOfHtml()
{
    std::string html = "<html><body>";
    // The size is checked before a whole section is added, so the text ends slightly above 102,400
    // bytes and its markup stays balanced.
    for (int i = 0; html.size() < 100 * 1024; ++i) {
        html += "<h2>Section " + std::to_string(i)
            + "</h2><p>Some <b>bold</b> and <i>italic</i> text with "
              "<code>code()</code> and <a href=\"https://example.com/"
            + std::to_string(i)
            + "\">a link</a>.</p>"
              "<ul><li>first item</li><li>second "
              "<s>item</s><ul><li>nested</li></ul></li></ul><ol><li>one</li></ol>";
    }
    html += "</body></html>";
    return html;
}

} // namespace

static void RichDataMarkdownFrom100KBOfHtml(benchmark::State& state)
{
    lexora::RichData data{hundredKilobytesOfHtml(), std::nullopt, std::nullopt};
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::markdown(data));
}
BENCHMARK(RichDataMarkdownFrom100KBOfHtml)->Unit(benchmark::kMillisecond);

// The same without the HTML import: the share of the Markdown algorithm itself.
static void MarkdownOfTheImportedText(benchmark::State& state)
{
    // Parsed outside the loop, so the import is not timed.
    auto text = lexora::attributedTextFromHtml(hundredKilobytesOfHtml());
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::RichText::markdown(*text));
}
BENCHMARK(MarkdownOfTheImportedText)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runOffscreenBenchmarks<QGuiApplication>(argc, argv); }
