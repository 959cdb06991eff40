// The action panel's layout row: converting a 2000-character selection and judging its words.
#include "app/switcher/SwitcherModule.h"
#include "base/ManualMainLoop.h"
#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LanguageModel.h"
#include "core/layout/LayoutConverter.h"
#include "core/layout/LayoutFixer.h"

#include <benchmark/benchmark.h>

namespace {

namespace B = lexora::BuiltinLayouts;

// A running switcher with no input behind it: starting succeeds, the other calls do nothing, and
// makeFixer hands out the same fixer each time. Conversion therefore meets a switcher that is on,
// without any keyboard or tap.
struct FixerOnly final : lexora::SwitcherModule::RunningSwitcher {
    lexora::LayoutFixer fixer{
        lexora::LayoutDetector(lexora::SwitcherSensitivity::cautious, 3, lexora::LayoutRules()),
        {B::us(), B::russian()}, {B::us(), B::russian()}};
    bool start() override { return true; }
    void stop() override { }
    void updateGate() override { }
    void dropFixer() override { }
    const lexora::LayoutFixer& makeFixer() override { return fixer; }
    void manualConvert(lexora::ManualScope) override { }
    bool undoLast(bool) override { return false; }
};

void PanelConversion2000Characters(benchmark::State& state)
{
    // The loop is installed before the module exists and taken away only after the module is
    // disabled, so enabling and disabling both happen with a main loop in place.
    base::ManualMainLoop loop;
    base::installMainLoop(&loop);
    lexora::SwitcherModule::Services services;
    services.makeSwitcher = [](lexora::SwitcherModule&) { return std::make_unique<FixerOnly>(); };
    lexora::SwitcherModule module(std::move(services));
    module.setEnabled(true);

    // Russian prose typed on the U.S. layout.
    const std::string russian = "привет как дела у тебя сегодня хорошая погода пойдём гулять в парк вечером ";
    std::string text;
    // The size is in bytes, which match characters here because the Russian letters turn into
    // ASCII keys. The last repeat overshoots, and the resize cuts it to exactly 2000, possibly
    // inside a word.
    while (text.size() < 2000)
        text += lexora::LayoutConverter::convert(russian, B::russian(), B::us());
    text.resize(2000);
    // As the module's start does, so that the words are judged by the real models.
    (void)lexora::LanguageModels::shared().model("en");
    (void)lexora::LanguageModels::shared().model("ru");
    for (auto _ : state)
        benchmark::DoNotOptimize(module.panelConversion(text));
    module.setEnabled(false);
    base::installMainLoop(nullptr);
}
BENCHMARK(PanelConversion2000Characters)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
