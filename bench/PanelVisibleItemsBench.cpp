// The panel's visible rows, rebuilt at every keystroke of a search over about 150 rows.
#include "app/panel/PanelEngine.h"
#include "bench/PanelBenchFixture.h"

#include <benchmark/benchmark.h>

namespace {

class PlainReader final : public lexora::RichTextReader {
public:
    std::optional<lexora::AttributedText> fromHtml(const std::string&) const override { return std::nullopt; }
    std::optional<lexora::AttributedText> fromRtf(const std::string&) const override { return std::nullopt; }
};

struct Fixture : bench::PanelDesktop {
    Fixture()
    {
        // A user's history: a few pins and a full recent list.
        const auto& snippets = model.snippets.all.get();
        for (size_t i = 0; i < 4; ++i)
            model.history.togglePin(lexora::PanelItemID::snippet(snippets[i].id));
        for (size_t i = 0; i < lexora::PanelHistoryStore::kRecentLimit; ++i)
            model.history.recordUse(lexora::PanelItemID::snippet(snippets[10 + i].id));

        lexora::CapturedContext context;
        context.text = "Отчёт за квартал готов";
        context.clipboard = "буфер";
        context.appName = "Редактор";
        panel.prepareList(context);
    }

    lexora::PanelEngine panel{model, std::make_shared<PlainReader>(),
        {[](double, const std::string&, const std::vector<std::string>&, auto) {}, "rates.example"}};
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

// One keystroke: the search text grows by a character (or starts again) and the list is rebuilt.
void BM_VisibleItemsPerKeystroke(benchmark::State& state)
{
    // Each prefix of the typed text, cut at character boundaries.
    const std::string typed = "высылаю документы";
    std::vector<std::string> prefixes;
    for (size_t end = 1; end <= typed.size(); ++end)
        if (end == typed.size() || (static_cast<unsigned char>(typed[end]) & 0xC0) != 0x80)
            prefixes.push_back(typed.substr(0, end));
    auto& panel = fixture().panel;
    size_t next = 0;
    size_t rows = 0;
    for (auto _ : state) {
        panel.setQuery(prefixes[next]);
        next = (next + 1) % prefixes.size();
        rows = panel.visibleItems().size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    panel.setQuery("");
}
BENCHMARK(BM_VisibleItemsPerKeystroke)->Unit(benchmark::kMicrosecond);

// The list without a search: pinned and recent rows lifted, the rest by section.
void BM_VisibleItemsWithoutSearch(benchmark::State& state)
{
    auto& panel = fixture().panel;
    panel.setQuery("");
    size_t rows = 0;
    for (auto _ : state)
        rows = panel.visibleItems().size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_VisibleItemsWithoutSearch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
