// The panel's views offscreen: a keystroke's new list repainted, a streamed answer re-rendered,
// the emoji screen opened warm and scrolled by a row, and what the glyph cache keeps.
#include "OffscreenBenchmarks.h"

#include "app/panel/ActionListView.h"
#include "app/panel/AnswerBrowser.h"
#include "app/panel/EmojiGlyphCache.h"
#include "app/panel/EmojiGridCanvas.h"
#include "app/panel/EmojiGridView.h"
#include "app/panel/EmojiPickerModel.h"
#include "app/stores/EmojiStore.h"
#include "app/stores/Storage.h"
#include "core/emoji/EmojiCatalog.h"

#include <QApplication>
#include <QListView>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>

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
    std::unique_ptr<EmojiGridView> view;

    // As the application warms up a second after launch: the catalog loaded, the emoji font too.
    EmojiScreen()
    {
        EmojiCatalog::warmUp();
        EmojiGlyphCache::warmUp();
        makeView();
    }
    void makeView()
    {
        view = std::make_unique<EmojiGridView>(picker, store, [] {});
        view->resize(520, 460);
    }
    // Shows the screen freshly reset and paints it all, as a window coming on screen is.
    void open()
    {
        picker.reset();
        view->show();
        QPixmap painted = view->grab();
        benchmark::DoNotOptimize(painted);
    }
    void counters(benchmark::State& state)
    {
        state.counters["glyphs"] = double(view->glyphs().count());
        state.counters["cache_KiB"] = double(view->glyphs().bytes()) / 1024.0;
        state.counters["budget_KiB"] = double(view->glyphs().budget()) / 1024.0;
        if (view->glyphs().count() == 0)
            state.SkipWithError("no emoji was painted");
    }
};

// The first opening after the warm-up: a new screen, no glyph drawn yet.
void BM_EmojiScreenOpeningWarm(benchmark::State& state)
{
    EmojiScreen screen;
    for (auto _ : state) {
        state.PauseTiming();
        screen.makeView();
        state.ResumeTiming();
        screen.open();
    }
    screen.counters(state);
}
BENCHMARK(BM_EmojiScreenOpeningWarm)->Unit(benchmark::kMillisecond);

// Opening again: the screen and its glyphs are kept from the opening before.
void BM_EmojiScreenReopening(benchmark::State& state)
{
    EmojiScreen screen;
    screen.open();
    for (auto _ : state) {
        screen.view->hide();
        screen.open();
    }
    screen.counters(state);
}
BENCHMARK(BM_EmojiScreenReopening)->Unit(benchmark::kMillisecond);

// Scrolling down by one row: the new row of emoji is drawn (cold glyphs included).
void BM_EmojiScrollOneRow(benchmark::State& state)
{
    EmojiScreen screen;
    screen.picker.reset();
    screen.view->show();
    QApplication::processEvents();
    QScrollArea* scroll = screen.view->scrollArea();
    QScrollBar* bar = scroll->verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() + EmojiGridCanvas::kRowPitch > bar->maximum())
            bar->setValue(0);
        bar->setValue(bar->value() + EmojiGridCanvas::kRowPitch);
        scroll->viewport()->repaint();
    }
    screen.counters(state);
}
BENCHMARK(BM_EmojiScrollOneRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
