// One typed key on the main thread: from the input event to the snippet matcher's answer, with a
// thousand snippets.
#include "app/textio/KeyboardTap.h"
#include "app/textio/SnippetEngine.h"
#include "base/ManualMainLoop.h"
#include "platform/events/sim/SimInputEventSource.h"
#include "platform/keys/sim/SimKeySender.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_KeyEventToMatcher(benchmark::State& state)
{
    base::ManualMainLoop loop;
    base::installMainLoop(&loop);
    platform::sim::SimInputEventSource source;
    platform::sim::SimKeySender sender;
    lexora::SnippetEngine engine(sender, {});
    std::vector<lexora::Snippet> snippets;
    // The thousand snippets share the beginning ";сниппет", and the text typed below has no
    // semicolon: what is timed is a key that completes no snippet.
    for (int i = 0; i < 1000; ++i)
        snippets.push_back({std::to_string(i), ";сниппет" + std::to_string(i), "текст", true});
    engine.matcher.update(snippets);
    // The tap gets its source through the callback; source and engine are declared before tap and
    // so outlive it.
    lexora::KeyboardTap tap(engine, [&]() -> platform::InputEventSource* { return &source; });
    tap.start();

    const std::vector<std::string> texts = {"п", "р", "и", "в", "е", "т", " ", "м", "и", "р"};
    // Built ahead, so that the loop does not time the making of events; the key codes are just the
    // indexes 0 to 9.
    std::vector<platform::InputEvent> events;
    for (size_t i = 0; i < texts.size(); ++i) {
        platform::InputEvent event;
        event.keyCode = int64_t(i);
        event.text = texts[i];
        events.push_back(event);
    }
    size_t next = 0;
    for (auto _ : state) {
        source.emit(events[next]);
        next = (next + 1) % events.size();
    }
    benchmark::DoNotOptimize(engine.matcher.buffer());
}
BENCHMARK(BM_KeyEventToMatcher)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
