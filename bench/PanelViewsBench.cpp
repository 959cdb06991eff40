// The panel's views offscreen: a keystroke's new list repainted, a streamed answer re-rendered,
// the emoji screen opened warm and scrolled by a row, and what the glyph cache keeps.
#include "OffscreenBenchmarks.h"

#include "app/panel/ActionListView.h"
#include "app/panel/AnswerBrowser.h"
#include "app/panel/EmojiGridCanvas.h"
#include "app/panel/EmojiGridView.h"
#include "app/panel/EmojiPickerModel.h"
#include "app/stores/EmojiStore.h"
#include "app/stores/Storage.h"
#include "core/emoji/EmojiCatalog.h"

#include <QApplication>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace lexora;

std::vector<PanelItem> rows(size_t count, const std::string& query)
{
    std::vector<PanelItem> out;
    for (size_t i = 0; i < count; ++i) {
        std::string title = query + " — действие " + std::to_string(i);
        out.push_back({PanelItemID::dynamic(title), PanelItem::Section(i % 9), title,
            i % 2 ? std::optional<std::string>("подпись строки") : std::nullopt, "sparkles",
            PanelItem::Kind::stats(), std::nullopt});
    }
    return out;
}

// One keystroke: the screen takes the new rows and selection, and the window repaints.
void BM_KeystrokeToRepaintedList(benchmark::State& state)
{
    ActionListView view({});
    view.resize(520, 460);
    view.show();
    QApplication::processEvents();
    auto count = size_t(state.range(0));
    std::string query = "a";
    for (auto _ : state) {
        query += "b";
        view.setQuery(query);
        view.setRows(rows(count, query), true, {});
        view.setSelection(0);
        view.repaint();
    }
}
BENCHMARK(BM_KeystrokeToRepaintedList)->Arg(500)->Unit(benchmark::kMillisecond);

// One more fragment of a long Markdown answer: parse, lay out and paint it all again.
void BM_StreamedAnswerRerender(benchmark::State& state)
{
    QWidget screen;
    screen.resize(492, 2000);
    auto* answer = new AnswerBrowser(&screen);
    answer->setGeometry(0, 0, 492, 2000);
    screen.show();
    std::string text;
    while (text.size() < size_t(state.range(0)))
        text += "Ответ со **словом** и `кодом`, [ссылка](https://example.org) и *курсив*.\n";
    answer->setAnswer(text, true, true);
    QApplication::processEvents();
    for (auto _ : state) {
        text += "ещё ";
        answer->setAnswer(text, true, true);
        screen.repaint();
    }
}
BENCHMARK(BM_StreamedAnswerRerender)->Arg(8 * 1024)->Unit(benchmark::kMillisecond);

struct EmojiScreen {
    Storage storage{AppDatabase::inMemory(), std::nullopt};
    EmojiStore store{storage};
    EmojiPickerModel picker{store};
    EmojiGridView view{picker, store, [] {}};

    EmojiScreen()
    {
        EmojiCatalog::warmUp();
        view.resize(520, 460);
    }
};

// Opening the screen again: the picker resets and the first screenful is painted.
void BM_EmojiScreenOpeningWarm(benchmark::State& state)
{
    EmojiScreen screen;
    screen.picker.reset();
    screen.view.show();
    screen.view.repaint();
    for (auto _ : state) {
        screen.view.hide();
        screen.picker.reset();
        screen.view.show();
        screen.view.repaint();
    }
    state.counters["glyphs"] = double(screen.view.glyphs().count());
    state.counters["cache_KiB"] = double(screen.view.glyphs().bytes()) / 1024.0;
    state.counters["budget_KiB"] = double(screen.view.glyphs().budget()) / 1024.0;
}
BENCHMARK(BM_EmojiScreenOpeningWarm)->Unit(benchmark::kMillisecond);

// Scrolling down by one row: the new row of emoji is drawn (cold glyphs included).
void BM_EmojiScrollOneRow(benchmark::State& state)
{
    EmojiScreen screen;
    screen.picker.reset();
    screen.view.show();
    QApplication::processEvents();
    QScrollBar* bar = screen.view.scrollArea()->verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() + EmojiGridCanvas::kRowPitch > bar->maximum())
            bar->setValue(0);
        bar->setValue(bar->value() + EmojiGridCanvas::kRowPitch);
        screen.view.scrollArea()->viewport()->repaint();
    }
    state.counters["glyphs"] = double(screen.view.glyphs().count());
    state.counters["cache_KiB"] = double(screen.view.glyphs().bytes()) / 1024.0;
}
BENCHMARK(BM_EmojiScrollOneRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
