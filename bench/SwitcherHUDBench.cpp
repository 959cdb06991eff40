// Showing a notice at the caret, with its panel made once and reused.
#include "app/switcher/SwitcherHUD.h"
#include "base/ManualMainLoop.h"
#include "bench/OffscreenBenchmarks.h"

#include <QApplication>

namespace {

void ShowNotice(benchmark::State& state)
{
    base::ManualMainLoop loop;
    base::installMainLoop(&loop);
    lexora::SwitcherHUD::setCaretSource([] {
        return std::optional<base::Rect>(base::Rect{200, 300, 8, 16});
    });
    lexora::SwitcherHUD::show("первый");
    int n = 0;
    for (auto _ : state) {
        lexora::SwitcherHUD::show("ghbdtn → привет " + std::to_string(++n));
        QApplication::processEvents();
    }
    loop.advance(std::chrono::seconds(2)); // the last notice hides, dropping its timer
    base::installMainLoop(nullptr);
}
BENCHMARK(ShowNotice)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
