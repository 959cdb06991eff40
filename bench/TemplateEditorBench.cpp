// The template editor's cost of one typed character in a 100 KB prompt: the write-back of the
// edited span and the re-highlighting (target ≤ 16 ms median).
//
//   QT_QPA_PLATFORM=offscreen TemplateEditorBench

#include "app/settings/TemplateEditor.h"
#include "bench/OffscreenBenchmarks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

namespace {

// Appends whole lines until the text reaches 102,400 bytes, so it can overshoot by part of a line
// but never cuts a UTF-8 sequence or a placeholder. size() counts bytes and a Cyrillic letter
// takes two, so the prompt has far fewer characters than bytes.
std::string prompt()
{
    std::string text;
    const std::string line = "Переведи {Выделенный текст} на {Основной язык}, сохрани\u00A0формат.\r\n";
    while (text.size() < 100 * 1024)
        text += line;
    return text;
}

void KeystrokeIn100KBPrompt(benchmark::State& state)
{
    lexora::TemplateEditor editor(lexora::promptVariablesForPrompts(), false, 180);
    editor.resize(640, 400);
    editor.show();
    editor.setText(prompt());
    QPlainTextEdit* view = editor.textView();
    QTextCursor middle = view->textCursor();
    // The cursor goes to the middle so that each typed letter has about half of the prompt before
    // it and half after it. The text must be set first, because the position is taken from the
    // document's length.
    middle.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(middle);
    size_t written = 0;
    // Keeps only the size of the latest text; the counter stays 0 if no edit is reported.
    QObject::connect(
        &editor, &lexora::TemplateEditor::textEdited, [&](const std::string& t) { written = t.size(); });
    for (auto _ : state) {
        // Each pass inserts one more letter, so the prompt grows slightly during the run.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(view, &press);
        // Runs the work the key press left in the event queue, so the measured time includes it.
        QApplication::processEvents();
    }
    state.counters["text_bytes"] = static_cast<double>(written);
}
BENCHMARK(KeystrokeIn100KBPrompt)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) { return runOffscreenBenchmarks<QApplication>(argc, argv); }
