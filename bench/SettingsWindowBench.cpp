// The settings window's speed: matching and showing a search per keystroke over a large index,
// rebuilding the results for many matching entries, switching sections and the first opening.
// Runs offscreen.
//
//   SettingsWindowBench [--benchmark_filter=Keystroke]

#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsPage.h"
#include "kit/settings_ui/SettingsShell.h"
#include "kit/settings_ui/SettingsWindow.h"
#include "kit/settings_ui/ToggleRow.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

// The values also serve as numbers: sectionInfo indexes its titles with them and makeIndex casts i
// % 12 to a section. A new or moved entry needs the titles changed to match, and a new count needs
// the 12 changed too.
enum class Section {
    general,
    panel,
    hotkeys,
    permissions,
    about,
    ai,
    actions,
    snippets,
    emoji,
    switcher,
    translation,
    currencies
};

// Each section stands in exactly one block. The shell and the direct call of the search share this
// list.
const std::vector<std::vector<Section>> kBlocks{
    {Section::general, Section::panel, Section::hotkeys, Section::permissions, Section::about},
    {Section::ai, Section::actions, Section::snippets, Section::emoji, Section::switcher,
        Section::translation, Section::currencies}};

// The enum's number in decimal, so Section::ai gives "5".
std::string rawValue(Section section) { return std::to_string(int(section)); }

orvane::SettingsSectionInfo sectionInfo(Section section)
{
    static const char* titles[] = {"Общие", "Панель", "Горячие клавиши", "Разрешения", "О программе", "ИИ",
        "Действия", "Сниппеты", "Эмодзи", "Раскладка", "Перевод", "Валюты"};
    return {titles[int(section)], "gearshape", 0x007AFF};
}

// `count` entries spread over the sections; every `matchEvery`-th one holds "пункт" in its title.
std::vector<orvane::SettingsSearchItem<Section>> makeIndex(int count, int matchEvery)
{
    std::vector<orvane::SettingsSearchItem<Section>> items;
    items.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // With matchEvery at 50, entries 0, 50, 100 and so on get the matching title, 40 of 2,000;
        // with 1 every entry gets it. It is a divisor, so it must not be 0.
        std::string title
            = (i % matchEvery == 0 ? "Пункт настройки " : "Сниппет подписи ") + std::to_string(i);
        items.push_back({Section(i % 12), title, std::string("Пояснение к строке номер ") + std::to_string(i),
            {"ключевое", "слово"}, {}});
    }
    return items;
}

// The section is ignored: whichever one is opened, the same five cards of five rows are built, so
// switches in both directions do equal work here.
QWidget* makePage(const Section&)
{
    auto* page = new orvane::SettingsPage;
    for (int card = 0; card < 5; ++card) {
        auto* box
            = new orvane::SettingsCard(QStringLiteral("Карточка %1").arg(card), QStringLiteral("Сноска"));
        for (int row = 0; row < 5; ++row)
            box->addRow(new orvane::ToggleRow(
                QStringLiteral("Настройка %1").arg(row), QStringLiteral("Пояснение"), row % 2 == 0, {}));
        page->addWidget(box);
    }
    return page;
}

struct Window {
    explicit Window(std::vector<orvane::SettingsSearchItem<Section>> index)
        : items(std::move(index))
    {
        // The callback captures this and returns a copy of the items, so a Window must stay at its
        // address for as long as the shell may call it.
        auto* shell = new orvane::SettingsShell<Section>(
            navigation, kBlocks, std::nullopt, [this] { return items; }, makePage);
        window = orvane::SettingsWindow::make(
            shell, QStringLiteral("Настройки Lexora"), QSize(900, 620), QSize(760, 480));
        window->show();
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the window goes first, while the items and the
    // navigation its shell was given still exist.
    std::vector<orvane::SettingsSearchItem<Section>> items;
    orvane::SettingsNavigation<Section> navigation{Section::general};
    std::unique_ptr<orvane::SettingsWindow> window;
};

// Matching alone: the index of 2,000 entries against one typed query.
void SearchMatching2000(benchmark::State& state)
{
    auto items = makeIndex(2000, 50);
    for (auto _ : state) {
        // The callback returns the index by value, so whenever it is called the copy of the
        // entries counts in the timing.
        auto outcome
            = orvane::SettingsSearchOutcome<Section>::evaluate(kBlocks, "пункт", [&] { return items; });
        benchmark::DoNotOptimize(outcome.found.data());
    }
}
BENCHMARK(SearchMatching2000)->Unit(benchmark::kMillisecond);

// One keystroke in the search field over 2,000 entries, painted.
void SearchKeystroke2000(benchmark::State& state)
{
    Window window(makeIndex(2000, 50));
    // The two queries take turns, so no iteration sets the text that the one before it left.
    const std::string queries[] = {"пунк", "пункт"};
    size_t i = 0;
    for (auto _ : state) {
        window.navigation.setQuery(queries[i++ % 2]);
        // repaint() paints before it returns, whereas update() would only schedule the painting
        // and leave it out of the timing.
        window.window->repaint();
    }
}
BENCHMARK(SearchKeystroke2000)->Unit(benchmark::kMillisecond);

// The results page rebuilt for 1,000 matching entries.
void ResultsRebuild1000(benchmark::State& state)
{
    Window window(makeIndex(1000, 1));
    const std::string queries[] = {"пунк", "пункт"};
    size_t i = 0;
    for (auto _ : state) {
        window.navigation.setQuery(queries[i++ % 2]);
        window.window->repaint();
    }
}
BENCHMARK(ResultsRebuild1000)->Unit(benchmark::kMillisecond);

// Going to another section: its page of 25 rows made, laid out and painted.
void SectionSwitch(benchmark::State& state)
{
    Window window(makeIndex(10, 1));
    // The window opens on general, so starting with panel makes the first iteration a real switch
    // too.
    const Section sections[] = {Section::panel, Section::general};
    size_t i = 0;
    for (auto _ : state) {
        window.navigation.go(sections[i++ % 2]);
        window.window->repaint();
        // No event loop runs here, so widgets given to deleteLater() would pile up from one
        // iteration to the next. Sending their events by hand frees them and counts that cost in
        // the switch.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(SectionSwitch)->Unit(benchmark::kMillisecond);

// The first opening: the shell, its first page and the window, shown and painted.
void FirstWindowOpening(benchmark::State& state)
{
    auto items = makeIndex(200, 10);
    for (auto _ : state) {
        // The index is copied into each Window, and the Window is destroyed at the end of the
        // body, so both are timed along with the opening.
        Window window(items);
        window.window->repaint();
    }
}
BENCHMARK(FirstWindowOpening)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication, which picks its platform plugin when constructed. The last 0 keeps
    // a value already in the environment, so the bench can still be run on a real display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::sim::MemoryUserDefaults defaults;
    platform::installUserDefaults(&defaults);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The installed pointer refers to a local of main, so it is withdrawn before that local goes
    // away.
    platform::installUserDefaults(nullptr);
    return 0;
}
