// From the panel hotkey to the panel shown and holding the keyboard, with 200 rows and a
// capture that answers at once; and the main thread's cost of one drag step.
#include "OffscreenBenchmarks.h"
#include "app/core/AppModel.h"
#include "app/panel/ActionPanel.h"
#include "app/panel/PanelController.h"
#include "app/panel/PanelModel.h"
#include "app/stores/Storage.h"
#include "base/ManualMainLoop.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/windows/sim/SimWindowFocus.h"
#include "tests/support/RecordingWindowOpener.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <benchmark/benchmark.h>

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

// The controller on the simulated desktop, over one 1440 x 900 screen.
struct Bench {
    Bench()
    {
        base::installMainLoop(&loop);
        platform::installPrivacyAccess(&privacy);
        for (size_t i = 0; i < kRows; ++i) {
            std::string title = "Строка " + std::to_string(i);
            rows.push_back({lexora::PanelItemID::snippet(title), lexora::PanelItem::Section::snippets, title,
                std::nullopt, "star", lexora::PanelItem::Kind::insert(title), std::nullopt});
        }
        lexora::PanelController::Environment environment;
        environment.opener = &opener;
        environment.focus = &focus;
        environment.capture = [](bool, std::function<void(lexora::CapturedContext)> done) {
            lexora::CapturedContext context;
            context.text = "выделенный текст";
            context.isEditable = true;
            context.inputAnchor = base::Rect{300, 600, 2, 18};
            done(context);
        };
        environment.anchorOnly = [] { return lexora::CapturedContext{}; };
        environment.accessibilityGranted = [] { return true; };
        environment.commandDown = [] { return false; };
        environment.screens = [] {
            return std::vector<lexora::PanelScreen>{{{0, 0, 1440, 900}, {0, 25, 1440, 875}}};
        };
        environment.mouseLocation = [this] { return mouse; };
        environment.compositing = [] { return true; };
        controller = std::make_unique<lexora::PanelController>(model, nullptr, std::move(environment),
            [this](const lexora::CapturedContext&, lexora::AppModel&) { return rows; });
        controller->setContent(new QLineEdit);
    }
    ~Bench()
    {
        controller.reset();
        platform::installPrivacyAccess(nullptr);
    }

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
        bench.controller->showPanel();
        // The activation arrives as a window-system event.
        for (int round = 0; round < 100 && !bench.controller->panel().isKeyWindow(); ++round)
            QApplication::processEvents();
        focused += bench.controller->panel().isKeyWindow();
        state.PauseTiming();
        bench.controller->hide();
        // The keyboard goes back to the application the user works in.
        front.activateWindow();
        for (int round = 0; round < 100 && !front.isActiveWindow(); ++round)
            QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(bench.controller->model().visibleItems().size());
    state.counters["focused"] = benchmark::Counter(double(focused), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HotkeyToShownAndFocused)->Unit(benchmark::kMillisecond);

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
