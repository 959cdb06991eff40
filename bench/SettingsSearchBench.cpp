// The settings window's search at every keystroke, over 500 actions and 500 snippets: the index
// is rebuilt from the stores' lists and matched, as the shell does for each change of the text.
#include "app/settings/SettingsSearch.h"
#include "core/actions/AIAction.h"
#include "core/snippets/Snippet.h"
#include "kit/settings_ui/SettingsSearchOutcome.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_SearchPerKeystroke(benchmark::State& state)
{
    const std::vector<std::string> words = {"Перевести", "Исправить ошибки", "Сократить", "Объяснить",
        "Ответить на письмо", "Translate", "Summarize", "Café", "Подпись", "Адрес"};
    std::vector<lexora::AIAction> actions;
    std::vector<lexora::Snippet> snippets;
    for (int i = 0; i < 500; ++i) {
        lexora::AIAction action;
        action.id = "A" + std::to_string(i);
        action.title = words[size_t(i) % words.size()] + " " + std::to_string(i);
        actions.push_back(action);
        snippets.push_back({"S" + std::to_string(i),
            ";" + words[size_t(i + 3) % words.size()] + std::to_string(i), "текст", true});
    }
    const auto& blocks = lexora::settingsSectionBlocks();
    const std::vector<std::string> queries
        = {"п", "пе", "пер", "перев", "с", "сн", "сни", "e", "en", "caf", "zz"};
    size_t next = 0;
    for (auto _ : state) {
        auto outcome = orvane::SettingsSearchOutcome<lexora::SettingsSection>::evaluate(
            blocks, queries[next], [&] { return lexora::SettingsSearch::items(actions, snippets); });
        benchmark::DoNotOptimize(outcome.found.size());
        next = (next + 1) % queries.size();
    }
}
BENCHMARK(BM_SearchPerKeystroke)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
