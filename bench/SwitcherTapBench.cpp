// The switcher's per-key costs: on the input thread, classifying an event and passing it through
// the gate (with the heap allocations that makes); on the main thread, the engine taking in one
// key message. p99 from per-iteration timings, reported as counters.
#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherEngine.h"
#include "app/switcher/SwitcherTap.h"
#include "base/ManualMainLoop.h"
#include "bench/SwitcherBenchSupport.h"
#include "core/layout/BuiltinLayouts.h"
#include "platform/events/EventClassifier.h"
#include "platform/input_sources/sim/SimKeyboardSources.h"
#include "platform/windows/sim/SimActiveWindow.h"
#include "tests/app/switcher/SimLayouts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "bench/AllocationCounter.h"

namespace {

using namespace lexora;
using platform::InputEvent;
using Clock = std::chrono::steady_clock;

constexpr int kHardware = 7;
constexpr int kXTest = 5;
constexpr int64_t kSpace = 49;

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// "ghbdtn " typed again and again: key-downs and key-ups, the word's letters and a Space.
std::vector<InputEvent> typing()
{
    std::vector<InputEvent> events;
    for (char c : std::string("ghbdtn ")) {
        const int64_t position
            = c == ' ' ? kSpace : int64_t(BuiltinLayouts::us().stroke(std::string(1, c))->keyCode);
        for (bool down : {true, false}) {
            InputEvent e;
            e.kind = down ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
            e.keyCode = position;
            e.xKeycode = uint32_t(position + 8);
            e.text = down ? std::string(1, c) : std::string();
            events.push_back(e);
        }
    }
    return events;
}

// One event on the input thread: classified, then through the gate. While a decision is
// pending the gate holds the keys behind the Space; the main thread's part (the decision, the
// release, the replays coming back) runs between the timed calls.
void classifyAndGate(benchmark::State& state)
{
    platform::ExpectedEventQueue queue;
    platform::EventClassifier classifier(queue);
    classifier.setXTestDevices({kXTest});
    TapGate gate;
    gate.update([](TapGate::State& s) { s.decideOnSpace = true; });
    TapMessage last = TapMessage::mouseDown();
    const TapGate::Send send = [&last](TapMessage message) { last = std::move(message); };
    const std::vector<InputEvent> words = typing();

    std::vector<double> timings;
    timings.reserve(size_t(state.max_iterations));
    std::vector<InputEvent> replays;
    size_t next = 0, replayNext = 0;
    constexpr int kKeysUntilDecided = 5;
    int decideIn = 0;
    uint64_t heldEvents = 0;
    uint64_t allocated = 0;
    double now = 0;
    for (auto _ : state) {
        const bool isReplay = replayNext < replays.size();
        InputEvent event = isReplay ? replays[replayNext++] : words[next++ % words.size()];
        const int device = isReplay ? kXTest : kHardware;
        const std::optional<bool> grabbed = !isReplay && gate.wantsHold();
        now += 0.01;

        const uint64_t before = bench::allocations.load(std::memory_order_relaxed);
        const auto start = Clock::now();
        classifier.classify(event, device);
        const bool held = gate.filter(event, now, send, grabbed);
        const auto end = Clock::now();
        allocated += bench::allocations.load(std::memory_order_relaxed) - before;
        heldEvents += held;
        timings.push_back(microseconds(end - start));
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());

        // The main thread decides a few keys later and plays back what was held behind the Space.
        if (last.kind() == TapMessage::Case::key && last.tapKey().awaitsDecision) {
            decideIn = kKeysUntilDecided;
            last = TapMessage::mouseDown();
        }
        if (decideIn > 0 && --decideIn == 0)
            gate.update([](TapGate::State& s) { s.hold.decisionMade(); });
        if (replayNext == replays.size()) {
            replays.clear();
            replayNext = 0;
            for (const TapGate::HeldKey& key : gate.takeHeld(false, now)) {
                InputEvent replay;
                replay.kind = key.isDown ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
                replay.keyCode = key.keyCode;
                replay.xKeycode = key.xKeycode;
                replay.text = key.text;
                queue.push(key.xKeycode, key.isDown, platform::EventMark::replay);
                replays.push_back(std::move(replay));
            }
        }
    }
    state.counters["p99_us"] = bench::percentile(std::move(timings), 99);
    state.counters["held_share"] = double(heldEvents) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["allocations_per_event"]
        = double(allocated) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(classifyAndGate)->UseManualTime()->Iterations(200'000)->Unit(benchmark::kMicrosecond);

// Hands the engine's handler to the benchmark, which calls it as the input thread would.
class HandlerTap final : public SwitcherTap {
public:
    explicit HandlerTap(Handler& handler)
        : handler_(handler)
    {
    }
    bool start(std::shared_ptr<TapGate>, Handler handler) override
    {
        handler_ = std::move(handler);
        return true;
    }
    void stop() override { }
    void replay(const std::vector<TapGate::HeldKey>&) override { }
    void holdChanged() override { }

private:
    Handler& handler_;
};

// One key message on the main thread: the engine takes in a key-down of a full buffer (300
// keys) in the layout the input sources report.
void engineKeyDown(benchmark::State& state)
{
    base::ManualMainLoop loop;
    base::installMainLoop(&loop);
    platform::sim::SimKeyboardSources system;
    system.setSources(test::simBuiltinSources());
    system.switchTo(BuiltinLayouts::us().id());
    InputSources inputSources(system);
    inputSources.refresh();
    platform::sim::SimActiveWindow window;
    window.front = platform::FrontApplication{"Editor", "editor", 1};
    platform::installActiveWindow(&window);

    bench::SwitcherOwner owner;
    SwitcherTap::Handler handler;
    {
        SwitcherEngine engine(owner, &inputSources, std::make_unique<HandlerTap>(handler));
        engine.start();
        std::vector<InputEvent> downs;
        for (const InputEvent& e : typing())
            if (e.kind == InputEvent::Kind::keyDown)
                downs.push_back(e);
        std::vector<double> timings;
        timings.reserve(size_t(state.max_iterations));
        size_t next = 0;
        double now = 0;
        for (auto _ : state) {
            now += 0.05;
            handler(downs[next++ % downs.size()], now, std::nullopt);
            const auto start = Clock::now();
            loop.drain();
            const auto end = Clock::now();
            timings.push_back(microseconds(end - start));
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        }
        state.counters["p99_us"] = bench::percentile(std::move(timings), 99);
        state.counters["buffer_keys"] = double(engine.buffer().keys.size());
    }
    platform::installActiveWindow(nullptr);
    base::installMainLoop(nullptr);
}
BENCHMARK(engineKeyDown)->UseManualTime()->Iterations(20'000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
