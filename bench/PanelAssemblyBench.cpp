// The rows of one panel opening, and the visible rows at each keystroke of a search.
#include "app/core/AppModel.h"
#include "app/panel/PanelProviders.h"
#include "base/ManualMainLoop.h"
#include "core/panel/PanelSearch.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/workspace/sim/RecordingWorkspace.h"

#include <benchmark/benchmark.h>

namespace {

class NoProvider final : public lexora::LLMProvider {
public:
    std::string id() const override { return "none"; }
    base::AsyncStream<std::string> stream(const lexora::LLMRequest&) const override
    {
        return base::AsyncStream<std::string>::make().first;
    }
};

struct Fixture {
    Fixture()
    {
        base::installMainLoop(&loop);
        platform::installPrivacyAccess(&privacy);
        platform::installWorkspace(&workspace);
        workspace.browsers = {{"firefox", "Firefox"}, {"chromium", "Chromium"}};
        // With the eight built-in actions and the seeded snippets: about 150 rows.
        for (int i = 0; model.snippets.all->size() < 110; ++i)
            model.snippets.save({base::newUUID(), ";s" + std::to_string(i),
                "Добрый день!\nВысылаю документы по проекту " + std::to_string(i), true});
    }

    base::ManualMainLoop loop;
    platform::sim::SimPrivacyAccess privacy;
    platform::sim::RecordingWorkspace workspace;
    lexora::AppModel model{std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt),
        std::make_shared<NoProvider>()};
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

lexora::CapturedContext capture(std::string text)
{
    lexora::CapturedContext context;
    context.text = std::move(text);
    context.clipboard = "буфер";
    context.appName = "Редактор";
    return context;
}

void BM_AssembleRowsAtOpening(benchmark::State& state)
{
    auto context = capture("https://example.org/page");
    size_t rows = 0;
    for (auto _ : state)
        rows = lexora::PanelProviders::items(context, fixture().model).size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_AssembleRowsAtOpening)->Unit(benchmark::kMicrosecond);

void BM_AssembleRowsOverTenMegabytes(benchmark::State& state)
{
    std::string big;
    while (big.size() < 10 * 1024 * 1024)
        big += "Строка длинного выделенного текста, line of a long selection.\n";
    auto context = capture(big);
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::PanelProviders::items(context, fixture().model));
}
BENCHMARK(BM_AssembleRowsOverTenMegabytes)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
