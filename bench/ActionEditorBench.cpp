// Opening the action editor sheet from the actions page until it is laid out and shown, the
// prompt with its highlighted tokens included (target ≤ 100 ms).
//
//   QT_QPA_PLATFORM=offscreen ActionEditorBench

#include "app/settings/ActionEditor.h"
#include "app/settings/ActionsPage.h"
#include "app/stores/ActionsStore.h"
#include "app/stores/Storage.h"
#include "bench/OffscreenBenchmarks.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void OpenActionEditor(benchmark::State& state)
{
    lexora::Storage storage(lexora::AppDatabase::inMemory(), std::nullopt);
    lexora::ActionsStore store(storage);
    const std::vector<lexora::LLMModel> models
        = {{"haiku", "Быстрая", ""}, {"sonnet", "Умная", ""}, {"opus", "Самая умная", ""}};
    lexora::ActionsPage page(store, models, nullptr);
    page.resize(760, 600);
    page.show();
    QApplication::processEvents();
    const std::string id = store.all->front().id;
    for (auto _ : state) {
        page.open(id);
        QApplication::processEvents();
        benchmark::DoNotOptimize(page.editor()->isVisible());
        state.PauseTiming();
        page.open(std::nullopt);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(OpenActionEditor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
