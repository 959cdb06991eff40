// The panel over a user's data at scale: 10,000 snippets and 10,000 AI actions. The rows of one
// opening, the whole preparation of the list the hotkey shows, and a keystroke of a search.
#include "app/panel/PanelEngine.h"
#include "app/panel/PanelProviders.h"
#include "app/textio/RichTextDocuments.h"
#include "bench/PanelBenchFixture.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 10'000;

struct LargeDesktop : bench::PanelDesktop {
    LargeDesktop()
    {
        // Straight into the database, then one reload: a store reloads its whole list per save.
        auto& db = model.storage->db();
        for (int i = 0; i < kItems; ++i) {
            db.save(lexora::Snippet{base::newUUID(), ";k" + std::to_string(i),
                "Добрый день!\nВысылаю документы по проекту " + std::to_string(i), true});
            lexora::AIAction action;
            action.id = base::newUUID();
            action.title = "Действие " + std::to_string(i);
            action.prompt = "Перепиши текст: {{text}}";
            action.sortOrder = 100 + i;
            db.save(action);
        }
        model.snippets.reload();
        model.actions.reload();
    }
};

LargeDesktop& fixture()
{
    static LargeDesktop shared;
    return shared;
}

lexora::CapturedContext capture()
{
    lexora::CapturedContext context;
    context.text = "выделенный текст";
    context.clipboard = "буфер";
    context.appName = "Редактор";
    return context;
}

void BM_AssembleRows(benchmark::State& state)
{
    auto context = capture();
    auto& model = fixture().model;
    size_t rows = 0;
    for (auto _ : state)
        rows = lexora::PanelProviders::items(context, model).size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_AssembleRows)->Unit(benchmark::kMillisecond);

void BM_PrepareList(benchmark::State& state)
{
    lexora::PanelEngine engine(fixture().model, std::make_shared<lexora::RichTextDocuments>(),
        lexora::PanelEngine::sharedRates());
    auto context = capture();
    for (auto _ : state) {
        engine.prepareList(context);
        benchmark::DoNotOptimize(engine.visibleItems().size());
    }
}
BENCHMARK(BM_PrepareList)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    lexora::PanelEngine engine(fixture().model, std::make_shared<lexora::RichTextDocuments>(),
        lexora::PanelEngine::sharedRates());
    engine.prepareList(capture());
    const std::vector<std::string> queries = {"д", "де", "дей", "докум", "k12", "zz"};
    size_t next = 0;
    for (auto _ : state) {
        engine.setQuery(queries[next]);
        benchmark::DoNotOptimize(engine.visibleItems().size());
        next = (next + 1) % queries.size();
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
