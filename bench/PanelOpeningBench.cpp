// From the panel hotkey to the panel shown and holding the keyboard, with 200 rows and a
// capture that answers at once; and the main thread's cost of one drag step.
#include "OffscreenBenchmarks.h"
#include "app/panel/ActionPanel.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelEngine.h"
#include "app/panel/PanelRootView.h"
#include "app/runtime/AppModel.h"
#include "app/stores/Storage.h"
#include "base/ManualMainLoop.h"
#include "bench/PanelBenchFixture.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/windows/sim/SimWindowFocus.h"
#include "tests/support/RecordingWindowOpener.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr size_t kRows = 200;

class NoProvider final : public lexora::LLMProvider {
public:
    std::string id() const override { return "none"; }
    base::AsyncStream<std::string> stream(const lexora::LLMRequest&) const override
    {
        return base::AsyncStream<std::string>::make().first;
    }
};

// The controller on the simulated desktop, over one 1440 x 900 screen; with `selection`, the
// program's own rows and views over that selected text.
struct Bench {
    explicit Bench(std::optional<std::string> selection = std::nullopt)
        : selected(selection.value_or("выделенный текст"))
    {
        base::installMainLoop(&loop);
        platform::installPrivacyAccess(&privacy);
        for (size_t i = 0; i < kRows; ++i) {
            std::string title = "Строка " + std::to_string(i);
            rows.push_back({lexora::PanelItemID::snippet(title), lexora::PanelItem::Section::snippets, title,
                std::nullopt, "star", lexora::PanelItem::Kind::insert(title), std::nullopt});
        }
        auto environment = bench::panelEnvironment(
            opener, focus,
            [this] {
                lexora::CapturedContext context;
                context.text = selected;
                return context;
            },
            [this] { return mouse; });
        if (selection) {
            controller = std::make_unique<lexora::PanelController>(model, nullptr, std::move(environment));
            controller->setContent(new lexora::PanelRootView(controller->model()));
            return;
        }
        controller = std::make_unique<lexora::PanelController>(model, nullptr, std::move(environment),
            [this](const lexora::CapturedContext&, lexora::AppModel&) { return rows; });
        controller->setContent(new QLineEdit);
    }
    ~Bench()
    {
        controller.reset();
        platform::installPrivacyAccess(nullptr);
    }

    void open()
    {
        controller->showPanel();
        // The activation arrives as a window-system event.
        for (int round = 0; round < 100 && !controller->panel().isKeyWindow(); ++round)
            QApplication::processEvents();
    }
    // The keyboard goes back to the application the user works in.
    void giveBack(QWidget& front)
    {
        controller->hide();
        front.activateWindow();
        for (int round = 0; round < 100 && !front.isActiveWindow(); ++round)
            QApplication::processEvents();
    }

    std::string selected;
    base::ManualMainLoop loop;
    platform::sim::SimPrivacyAccess privacy;
    lexora::AppModel model{std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt),
        std::make_shared<NoProvider>()};
    test::RecordingWindowOpener opener;
    platform::sim::SimWindowFocus focus;
    std::vector<lexora::PanelItem> rows;
    base::Point mouse{700, 400};
    std::unique_ptr<lexora::PanelController> controller;
};

void BM_HotkeyToShownAndFocused(benchmark::State& state)
{
    Bench bench;
    QWidget front;
    front.show();
    int64_t focused = 0;
    for (auto _ : state) {
        bench.open();
        focused += bench.controller->panel().isKeyWindow();
        state.PauseTiming();
        bench.giveBack(front);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(bench.controller->model().visibleItems().size());
    state.counters["focused"] = benchmark::Counter(double(focused), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HotkeyToShownAndFocused)->Unit(benchmark::kMillisecond);

// A 10 MB selection: from the hotkey to the panel shown with its rows, then the statistics row
// chosen, which answers at once. Target: ≤ 200 ms.
void BM_TenMegabyteSelectionToUsablePanel(benchmark::State& state)
{
    std::string big;
    while (big.size() < 10 * 1024 * 1024)
        big += "Строка длинного выделенного текста, line of a long selection.\n";
    Bench bench(big);
    QWidget front;
    front.show();
    for (auto _ : state) {
        bench.open();
        auto& model = bench.controller->model();
        auto rows = model.visibleItems();
        auto stats = std::find_if(rows.begin(), rows.end(),
            [](const lexora::PanelItem& row) { return row.id == lexora::PanelItemID::stats(); });
        if (stats != rows.end())
            model.activate(*stats);
        QApplication::processEvents();
        state.PauseTiming();
        bench.giveBack(front);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(bench.controller->model().visibleItems().size());
}
BENCHMARK(BM_TenMegabyteSelectionToUsablePanel)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DragStep(benchmark::State& state)
{
    Bench bench;
    bench.controller->showPanel();
    lexora::PanelDragAction drag = bench.controller->dragAction();
    drag.changed();
    double step = 0;
    for (auto _ : state) {
        // Back and forth across the screen's middle, so that guides catch and let go.
        step = step > 40 ? -40 : step + 1;
        bench.mouse = {700 + step * 3, 400 + step};
        drag.changed();
    }
    drag.ended();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
