/*
 * Times a clipboard snapshot and its restore through a Qt pasteboard installed for the run, with
 * 2,000 characters of text and the same text as HTML on the clipboard.
 */
#include "app/textio/Clipboard.h"
#include "bench/OffscreenBenchmarks.h"
#include "platform/qt/QtPasteboard.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

// A snapshot of text and HTML on the clipboard and its restore, as every paste does.
static void SnapshotAndRestoreOfTextAndHtml(benchmark::State& state)
{
    platform::QtPasteboard board;
    platform::installPasteboard(&board);
    std::string text(2000, 'x');
    std::string html = "<p><b>" + text + "</b></p>";
    lexora::Clipboard::copy(text, html);
    for (auto _ : state) {
        auto snapshot = lexora::Clipboard::snapshot();
        lexora::Clipboard::restore(snapshot);
        QCoreApplication::processEvents();
    }
    // The board is a local, so it is uninstalled before it goes out of scope.
    platform::installPasteboard(nullptr);
}
BENCHMARK(SnapshotAndRestoreOfTextAndHtml)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runOffscreenBenchmarks<QGuiApplication>(argc, argv); }
