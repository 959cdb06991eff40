// The panel over a user's data at scale: 10,000 snippets and 10,000 AI actions. The rows of one
// opening, the whole preparation of the list the hotkey shows, a keystroke of a search, and
// from the hotkey to the panel with its views shown and holding the keyboard.
#include "OffscreenBenchmarks.h"
#include "app/panel/ActionPanel.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelEngine.h"
#include "app/panel/PanelProviders.h"
#include "app/panel/PanelRootView.h"
#include "app/textio/RichTextDocuments.h"
#include "bench/PanelBenchFixture.h"
#include "platform/windows/sim/SimWindowFocus.h"
#include "tests/support/RecordingWindowOpener.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 10'000;

struct LargeDesktop : bench::PanelDesktop {
    LargeDesktop()
    {
        // Straight into the database, then one reload: a store reloads its whole list per save.
        bench::fillAtScale(model.storage->db(), kItems);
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
    lexora::PanelEngine engine(
        fixture().model, std::make_shared<lexora::RichTextDocuments>(), lexora::PanelEngine::sharedRates());
    auto context = capture();
    for (auto _ : state) {
        engine.prepareList(context);
        benchmark::DoNotOptimize(engine.visibleItems().size());
    }
}
BENCHMARK(BM_PrepareList)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    lexora::PanelEngine engine(
        fixture().model, std::make_shared<lexora::RichTextDocuments>(), lexora::PanelEngine::sharedRates());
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

// The controller with the program's rows and views on the simulated desktop, over one screen; the
// capture answers at once.
void BM_HotkeyToPanelShown(benchmark::State& state)
{
    test::RecordingWindowOpener opener;
    platform::sim::SimWindowFocus focus;
    auto environment = bench::panelEnvironment(opener, focus, capture, [] { return base::Point{700, 400}; });
    lexora::PanelController controller(fixture().model, std::make_shared<lexora::RichTextDocuments>(),
        std::move(environment), [](const lexora::CapturedContext& context, lexora::AppModel& model) {
            return lexora::PanelProviders::items(context, model);
        });
    controller.setContent(new lexora::PanelRootView(controller.model()));
    QWidget front;
    front.show();
    for (auto _ : state) {
        controller.showPanel();
        // The activation arrives as a window-system event; the first frame is painted with it.
        for (int round = 0; round < 100 && !controller.panel().isKeyWindow(); ++round)
            QApplication::processEvents();
        QApplication::processEvents();
        state.PauseTiming();
        controller.hide();
        front.activateWindow();
        for (int round = 0; round < 100 && !front.isActiveWindow(); ++round)
            QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HotkeyToPanelShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
