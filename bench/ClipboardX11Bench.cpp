#include "app/textio/Clipboard.h"
#include "base/qt/QtMainLoop.h"
#include "platform/qt/QtPasteboard.h"
#include "tests/platform_x11/X11TestEnvironment.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include "tests/platform_x11/QtCatchUp.h"

#include <memory>

namespace {
constexpr size_t kMegabyte = size_t(1) << 20;
std::unique_ptr<test::ChildProcess> owner;
} // namespace

// What every paste over a large clipboard costs: the snapshot of 1 MB of text that its owner sends
// in chunks (INCR), as GTK programs and xclip do, and its restore, on a private X server.
static void SnapshotAndRestoreOfALargeChunkedClipboard(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The restore made this process the owner: the test owner takes the clipboard back.
        owner->send("own " + std::to_string(kMegabyte) + " serve");
        // The snapshot takes the text and text/plain;charset=utf-8: one "sent" of each is left.
        std::string line = owner->readLine();
        while (line.starts_with("sent "))
            line = owner->readLine();
        if (line != "owned" || !test::catchUpWithXServer()) {
            state.SkipWithError("the clipboard owner did not take the clipboard");
            break;
        }
        state.ResumeTiming();
        auto snapshot = lexora::Clipboard::snapshot();
        lexora::Clipboard::restore(snapshot);
        state.PauseTiming();
        bool whole = snapshot.complete() && snapshot.items.size() == 1
            && snapshot.items[0][platform::Pasteboard::kTextType].size() >= kMegabyte;
        if (!whole || !owner->readLine().starts_with("sent ")) {
            state.SkipWithError("the snapshot did not hold the whole clipboard");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(SnapshotAndRestoreOfALargeChunkedClipboard)->Unit(benchmark::kMillisecond)->Iterations(30);

// What a look at the clipboard's change count costs, as a waiting paste takes it every 10 ms: one
// round trip to the X server, so that a take at the very time of our own write is known.
static void ChangeCount(benchmark::State& state)
{
    auto& board = platform::pasteboard();
    for (auto _ : state)
        benchmark::DoNotOptimize(board.changeCount());
}
BENCHMARK(ChangeCount)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (!test::enterX11TestEnvironment())
        return 1;
    QApplication app(argc, argv);
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    platform::QtPasteboard board;
    platform::installPasteboard(&board);
    owner = std::make_unique<test::ChildProcess>("./clipboard_owner", std::vector<std::string>{});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    owner.reset();
    platform::installPasteboard(nullptr);
    return 0;
}
