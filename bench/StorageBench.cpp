/*
 * Times the database's listing and saving of actions and its writing of a setting, on a real file.
 * Each benchmark opens a database in its own temporary folder and prepares its data before the
 * timed loop. The two listings differ in the connection: one reuses an open database, the other
 * opens a new one over the same folder for every iteration.
 */
#include "base/Json.h"
#include "core/storage/AppDatabase.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

using namespace lexora;

namespace {

// A file database in a temporary folder, as the program opens it (WAL, synchronous NORMAL).
struct FileDatabase {
    // Declared before the database, so that the database is closed before its folder object is
    // destroyed.
    test::TempDir dir;
    std::unique_ptr<AppDatabase> db = AppDatabase::open(dir.path());
};

AIAction sampleAction(int64_t sortOrder)
{
    AIAction action;
    action.id = base::newUUID();
    action.title = "Действие " + std::to_string(sortOrder);
    action.icon = "text.badge.checkmark";
    action.prompt = "Перепиши текст короче и яснее, сохрани смысл и тон.\n\n{Выделенный текст}";
    action.model = "latest:sonnet";
    action.sortOrder = sortOrder;
    return action;
}

void ActionsOfAThousand(benchmark::State& state)
{
    FileDatabase file;
    // Rows already present after opening would break the check for exactly 1,000.
    file.db->writer().write([&](Connection& c) { c.execute("DELETE FROM action"); });
    for (int64_t i = 0; i < 1000; ++i)
        file.db->save(sampleAction(i));
    for (auto _ : state) {
        auto actions = file.db->actions();
        benchmark::DoNotOptimize(actions);
        if (actions.size() != 1000)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(ActionsOfAThousand)->Unit(benchmark::kMillisecond);

// The first listing after the start, when every payload is parsed.
void ActionsOfAThousandFirstListing(benchmark::State& state)
{
    FileDatabase file;
    file.db->writer().write([&](Connection& c) { c.execute("DELETE FROM action"); });
    for (int64_t i = 0; i < 1000; ++i)
        file.db->save(sampleAction(i));
    for (auto _ : state) {
        state.PauseTiming();
        // Opening is left out of the timing, but fresh is destroyed at the end of the body, after
        // the clock has resumed, so closing it counts.
        auto fresh = AppDatabase::open(file.dir.path());
        state.ResumeTiming();
        benchmark::DoNotOptimize(fresh->actions());
    }
}
BENCHMARK(ActionsOfAThousandFirstListing)->Unit(benchmark::kMillisecond);

void SetSettingOf10KB(benchmark::State& state)
{
    FileDatabase file;
    base::Json list = base::Json::array();
    // Grows the list until its text reaches 10,240 bytes, so the value ends up slightly over that.
    while (base::dumpJson(list).size() < 10 * 1024)
        list.push_back({{"id", base::newUUID()}, {"displayName", "Model " + std::to_string(list.size())}});
    std::string value = base::dumpJson(list);
    for (auto _ : state)
        file.db->setSetting("models.remote", value);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(value.size()));
}
BENCHMARK(SetSettingOf10KB)->Unit(benchmark::kMicrosecond);

void SaveActionOnFile(benchmark::State& state)
{
    FileDatabase file;
    AIAction action = sampleAction(3);
    int64_t n = 0;
    for (auto _ : state) {
        // The id stays the same while the title changes, so every save carries new content for one
        // action.
        action.title = "Действие " + std::to_string(++n);
        file.db->save(action);
    }
}
BENCHMARK(SaveActionOnFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
