// The main thread's cost of one streamed fragment, for short and long answers and sources.
#include "app/panel/AIRunner.h"
#include "app/runtime/AppModel.h"
#include "base/ManualMainLoop.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"

#include <benchmark/benchmark.h>

namespace {

// Streams an answer by hand into an AIRunner and times one fragment from the producer to the
// drained main loop. The provider keeps the producer of its latest stream, so the benchmark
// decides when each fragment arrives. The loop and the privacy access are installed before the
// model is built, and run() comes before the first fragment.
class HeldProvider final : public lexora::LLMProvider {
public:
    std::string id() const override { return "held"; }
    base::AsyncStream<std::string> stream(const lexora::LLMRequest&) const override
    {
        auto [stream, producer] = base::AsyncStream<std::string>::make();
        *last = producer;
        return std::move(stream);
    }
    // stream() is const, so it stores the producer through this pointer; empty until the first
    // request.
    std::shared_ptr<std::optional<base::AsyncStream<std::string>::Producer>> last
        = std::make_shared<std::optional<base::AsyncStream<std::string>::Producer>>();
};

void BM_FragmentOnTheMainThread(benchmark::State& state)
{
    base::ManualMainLoop loop;
    base::installMainLoop(&loop);
    platform::sim::SimPrivacyAccess privacy;
    platform::installPrivacyAccess(&privacy);
    auto provider = std::make_shared<HeldProvider>();
    {
        // The inner block destroys the runner and the model before the privacy access is taken
        // away.
        lexora::AppModel model{
            std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt), provider};
        lexora::AIRunner runner(model, nullptr);
        size_t told = 0;
        auto subscription = runner.resultChanged.subscribe([&] { ++told; });
        lexora::CapturedContext context;
        context.text = std::string(static_cast<size_t>(state.range(1)), 'a');
        runner.run(
            {"Fix", std::nullopt, "Исправить", "wand", lexora::ResultMode::preview, true, false}, context);
        // Relies on run() having called stream() already: an empty optional must not be
        // dereferenced.
        auto& producer = **provider->last;
        const std::string fragment = "слово ";
        // An answer already this long before the measured fragments.
        for (int64_t i = 0; i < state.range(0); ++i)
            producer.yield(fragment);
        // Delivers the prefill now, or the first measured drain would pay for it.
        loop.drain();
        for (auto _ : state) {
            producer.yield(fragment);
            loop.drain();
        }
        benchmark::DoNotOptimize(told);
        runner.reset();
    }
    platform::installPrivacyAccess(nullptr);
}
// Fragments already received, then source bytes: 100,000 fragments of 11 bytes make an answer of
// about 1.1 MB.
BENCHMARK(BM_FragmentOnTheMainThread)
    ->Args({0, 100})
    ->Args({100000, 100})
    ->Args({0, 10 * 1024 * 1024})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
