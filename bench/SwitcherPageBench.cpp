// Opening the layout switcher's settings page with the switcher on, on each of its tabs: making
// the page, laying it out and painting it once, offscreen.
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherSettingsView.h"
#include "base/qt/QtMainLoop.h"
#include "platform/windows/sim/SimApplicationList.h"

#include <QApplication>
#include <QLabel>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void BM_OpenSwitcherPage(benchmark::State& state)
{
    lexora::SwitcherModule module({});
    module.setEnabled(true);
    platform::sim::SimApplicationList applications;
    for (int i = 0; i < 20; ++i)
        applications.applications.push_back(
            {"app" + std::to_string(i), "Приложение " + std::to_string(i), i + 100});
    // The range argument is cast straight to a tab, so the numbers 0 to 3 registered below must
    // stay valid values of this enum.
    const auto tab = static_cast<lexora::SwitcherSettingsView::Tab>(state.range(0));
    for (auto _ : state) {
        // A new page is built and destroyed in each pass, so both costs are in the measured time,
        // while the module and the application list are shared by all passes.
        lexora::SwitcherSettingsView page(
            module, nullptr, [](const lexora::HotkeyTarget&) { return new QLabel("Shift Shift"); },
            applications);
        page.setTab(tab);
        page.resize(760, 700);
        page.show();
        // Grabbing renders the page into a pixmap at once, so painting is measured without waiting
        // for a paint event.
        benchmark::DoNotOptimize(page.grab());
    }
}
BENCHMARK(BM_OpenSwitcherPage)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform when constructed; the final 0 keeps
    // a value already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
