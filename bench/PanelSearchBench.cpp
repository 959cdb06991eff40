// Scoring a full panel of rows at every keystroke of a search.
#include "core/panel/PanelSearch.h"
#include "core/panel/SearchText.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// An absent body marks a row with a title only, and it reaches the scorer as std::nullopt rather
// than as an empty text.
struct Row {
    std::string title;
    std::optional<std::string> body;
};

// 150 rows: actions, transforms, smart items and snippets with their texts as bodies.
std::vector<Row> panelRows()
{
    // There are 24 titles, so row 24 takes the first one again and only the appended number tells
    // the repeats apart.
    const std::vector<std::string> titles = {"Перевести", "Исправить ошибки", "Сократить",
        "Сделать официальнее", "Объяснить", "Ответить на письмо", "ВЕРХНИЙ РЕГИСТР", "нижний регистр",
        "Каждое Слово С Заглавной", "Убрать переносы строк", "Сортировать строки", "Убрать повторы строк",
        "Открыть ссылку", "Написать письмо", "Позвонить", "Показать на карте", "Статистика текста",
        "Вставить без форматирования", "Эмодзи", "Translate to English", "Summarize", "Café menu",
        "Заметка № 5", "Спросить ИИ"};
    std::vector<Row> rows;
    for (size_t i = 0; rows.size() < 150; ++i) {
        const std::string& title = titles[i % titles.size()];
        // One row in three, 50 of the 150, gets a short key and a body. substr counts bytes: six
        // bytes are three Cyrillic letters in UTF-8, so row 0 is titled ";Пер0". An odd count
        // would cut a letter in half.
        if (i % 3 == 0)
            rows.push_back({";" + title.substr(0, 6) + std::to_string(i),
                "Добрый день! Высылаю документы по проекту " + std::to_string(i) + ", жду ответа."});
        else
            rows.push_back({title + " " + std::to_string(i), std::nullopt});
    }
    return rows;
}

void BM_ScorePanelPerKeystroke(benchmark::State& state)
{
    const std::vector<Row> rows = panelRows();
    // "док" occurs only in the bodies and "zz" in no row, so the average includes queries that the
    // titles cannot satisfy.
    const std::vector<std::string> queries
        = {"п", "пе", "пер", "перев", "с", "ст", "стр", "e", "en", "caf", "док", "zz"};
    size_t next = 0;
    for (auto _ : state) {
        const std::string& query = queries[next];
        double total = 0;
        for (const Row& row : rows)
            total += lexora::PanelSearch::score(
                query, row.title, row.body ? std::optional<std::string_view>(*row.body) : std::nullopt);
        // Using the sum keeps the compiler from dropping the scoring as dead code.
        benchmark::DoNotOptimize(total);
        next = (next + 1) % queries.size();
    }
}
BENCHMARK(BM_ScorePanelPerKeystroke)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// What the panel does at a keystroke: its rows were folded when the panel opened; the query is
// folded once.
void BM_ScoreFoldedPanelPerKeystroke(benchmark::State& state)
{
    std::vector<Row> rows = panelRows();
    for (Row& row : rows) {
        // Folding in place before the timed loop keeps its cost out of the result.
        row.title = lexora::SearchText::folded(row.title);
        if (row.body)
            row.body = lexora::SearchText::folded(*row.body);
    }
    const std::vector<std::string> queries
        = {"п", "пе", "пер", "перев", "с", "ст", "стр", "e", "en", "caf", "док", "zz"};
    size_t next = 0;
    for (auto _ : state) {
        // This fold is inside the loop on purpose: each keystroke brings a new query, so its cost
        // counts.
        std::string query = lexora::SearchText::folded(queries[next]);
        double total = 0;
        for (const Row& row : rows)
            total += lexora::PanelSearch::scoreFolded(
                query, row.title, row.body ? std::optional<std::string_view>(*row.body) : std::nullopt);
        benchmark::DoNotOptimize(total);
        next = (next + 1) % queries.size();
    }
}
BENCHMARK(BM_ScoreFoldedPanelPerKeystroke)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

// The macro defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
