// The settings window's search over N actions and N snippets (N = 10, 1,000 and 10,000): the
// index built from the stores' lists, as after a change of a store; a keystroke matched against
// the index kept since, as the settings view does; and the same keystroke in a shown shell, the
// results laid out and painted.
#include "app/settings/SettingsSearch.h"
#include "bench/OffscreenBenchmarks.h"
#include "core/actions/AIAction.h"
#include "core/snippets/Snippet.h"
#include "kit/settings_ui/SettingsNavigation.h"
#include "kit/settings_ui/SettingsSearchOutcome.h"
#include "kit/settings_ui/SettingsShell.h"

#include <QApplication>
#include <QWidget>
#include <string>
#include <vector>

namespace {

struct Content {
    explicit Content(int count)
    {
        const std::vector<std::string> words = {"Перевести", "Исправить ошибки", "Сократить", "Объяснить",
            "Ответить на письмо", "Translate", "Summarize", "Café", "Подпись", "Адрес"};
        for (int i = 0; i < count; ++i) {
            lexora::AIAction action;
            action.id = "A" + std::to_string(i);
            action.title = words[size_t(i) % words.size()] + " " + std::to_string(i);
            actions.push_back(action);
            snippets.push_back({"S" + std::to_string(i),
                ";" + words[size_t(i + 3) % words.size()] + std::to_string(i), "текст", true});
        }
        index_ = std::make_shared<const std::vector<lexora::SettingsSearch::Item>>(
            lexora::SettingsSearch::items(actions, snippets));
    }
    orvane::SettingsSearchIndex<lexora::SettingsSection> index() const { return index_; }

    std::vector<lexora::AIAction> actions;
    std::vector<lexora::Snippet> snippets;
    // Built once, as the settings view keeps it until a store changes.
    std::shared_ptr<const std::vector<lexora::SettingsSearch::Item>> index_;
};

// Typed one letter after another, then other words.
const std::vector<std::string> kQueries
    = {"п", "пе", "пер", "перев", "с", "сн", "сни", "e", "en", "caf", "zz"};

void BM_IndexBuild(benchmark::State& state)
{
    const Content content(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(lexora::SettingsSearch::items(content.actions, content.snippets).size());
}
BENCHMARK(BM_IndexBuild)->ArgName("n")->Arg(10)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

void BM_SearchPerKeystroke(benchmark::State& state)
{
    const Content content(int(state.range(0)));
    const auto& blocks = lexora::settingsSectionBlocks();
    size_t next = 0;
    for (auto _ : state) {
        auto outcome = orvane::SettingsSearchOutcome<lexora::SettingsSection>::evaluate(
            blocks, kQueries[next], [&] { return content.index(); });
        benchmark::DoNotOptimize(outcome.found.size());
        next = (next + 1) % kQueries.size();
    }
}
BENCHMARK(BM_SearchPerKeystroke)
    ->ArgName("n")
    ->Arg(10)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// One keystroke in a shown shell at the settings window's size: matched, the results laid out
// and painted.
void BM_ShownSearchPerKeystroke(benchmark::State& state)
{
    const Content content(int(state.range(0)));
    orvane::SettingsNavigation<lexora::SettingsSection> navigation{lexora::SettingsSection::general};
    orvane::SettingsShell<lexora::SettingsSection> shell(
        navigation, lexora::settingsSectionBlocks(), QStringLiteral("Настройки"),
        [&] { return content.index(); }, [](const lexora::SettingsSection&) { return new QWidget; });
    shell.resize(900, 620);
    shell.show();
    QApplication::processEvents();
    size_t next = 0;
    for (auto _ : state) {
        navigation.setQuery(kQueries[next]);
        shell.repaint();
        next = (next + 1) % kQueries.size();
    }
}
BENCHMARK(BM_ShownSearchPerKeystroke)
    ->ArgName("n")
    ->Arg(10)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
