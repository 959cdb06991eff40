// The switcher's key holding on a busy machine, on a private Xvfb: 40 mixed-case words typed at
// 60 ms per key with pauses, each on the wrong layout's keys, 20 runs; counted are the runs in
// which holding stayed on and the fixes that kept their capital. Then a tap that swallows one
// replay: the time until holding is off with the problem text shown. `--load=N` starts N busy
// processes for the whole run (20 on 8 cores is 2.5x oversubscribed).
#include "app/switcher/FixRunner.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SwitcherSounds.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/switcher/X11SwitcherTap.h"
#include "app/textio/FocusedText.h"
#include "base/Text.h"
#include "base/qt/QtMainLoop.h"
#include "core/layout/BuiltinLayouts.h"
#include "core/layout/LanguageModel.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"
#include "platform/input_sources/XkbKeyboardSources.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/X11KeySender.h"

#include <QCoreApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

// Qt before Xlib: Xlib's Bool and Status macros break Qt's headers.
#include "tests/app_x11/MixedCaseWords.h"
#include "tests/app_x11/SwitcherOnXvfb.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbServer.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace lexora;
using Clock = std::chrono::steady_clock;

constexpr int64_t kSpace = 49;
constexpr int64_t kShift = 56;

// Runs the main loop, sleeping between its events, until `done` holds or `seconds` passed.
bool waitFor(const std::function<bool()>& done, double seconds)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(int(seconds * 1000));
    while (!done()) {
        if (!deadline.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
void pause(double seconds) { waitFor([] { return false; }, seconds); }

// The real tap, but the first key of the next batch it plays again is swallowed on its way.
class SwallowingTap final : public SwitcherTap {
public:
    explicit SwallowingTap(platform::X11InputThread& thread)
        : inner_(thread)
    {
    }
    bool start(std::shared_ptr<TapGate> gate, Handler handler) override
    {
        gate_ = gate;
        inner_.lost = lost;
        return inner_.start(std::move(gate), std::move(handler));
    }
    void stop() override { inner_.stop(); }
    void replay(const std::vector<TapGate::HeldKey>& keys) override
    {
        if (!swallowNext || keys.empty())
            return inner_.replay(keys);
        swallowNext = false;
        swallowedAt = Clock::now();
        gate_->sent(keys.front().xKeycode, keys.front().isDown, platform::X11InputThread::now());
        inner_.replay(std::vector<TapGate::HeldKey>(keys.begin() + 1, keys.end()));
    }
    void holdChanged() override { inner_.holdChanged(); }

    bool swallowNext = false;
    Clock::time_point swallowedAt;

private:
    X11SwitcherTap inner_;
    std::shared_ptr<TapGate> gate_;
};

// A private desktop with the us and ru layouts and a switcher on it, started afresh per run.
struct Desktop {
    test::XvfbServer server;
    platform::ExpectedEventQueue expected;
    std::unique_ptr<platform::X11InputThread> input;
    std::unique_ptr<platform::X11KeySender> sender;
    std::unique_ptr<platform::XkbKeyboardSources> keyboard;
    std::unique_ptr<InputSources> sources;
    std::unique_ptr<test::XvfbKeyboard> user;
    std::unique_ptr<SwitcherModule> module;
    std::unique_ptr<LiveSwitcher> live;
    SwallowingTap* tap = nullptr;

    bool start()
    {
        std::string command = "setxkbmap -display " + server.name() + " -layout us,ru";
        if (!server.display() || std::system(command.c_str()) != 0)
            return false;
        (void)LanguageModels::shared().model("ru");
        (void)LanguageModels::shared().model("en");
        input = platform::X11InputThread::start(server.name(), expected);
        sender = platform::X11KeySender::open(server.name(), expected);
        keyboard = platform::XkbKeyboardSources::open(server.name());
        user = std::make_unique<test::XvfbKeyboard>(server.display());
        if (!input || !sender || !keyboard || !user->isAvailable())
            return false;
        sources = std::make_unique<InputSources>(*keyboard);
        sources->refresh();
        SwitcherSounds::setPlayer([](SwitcherSounds::Sound) {});
        return true;
    }

    bool startSwitcher()
    {
        live.reset();
        module = std::make_unique<SwitcherModule>(SwitcherModule::Services{});
        SwitcherSettings settings;
        settings.useSystemSpellChecker = false;
        module->setSettings(settings);
        auto swallowing = std::make_unique<SwallowingTap>(*input);
        tap = swallowing.get();
        auto services = test::switcherOnXvfb(std::move(swallowing), *sources, *keyboard, *sender);
        // No application shows the text: the fixes go unchecked.
        services.runner.focusedText = [] { return std::optional<FocusedText>(); };
        services.runner.showNotice = nullptr;
        services.selection = SelectionConversion::defaultServices(sources.get());
        services.manual = ManualConversion::defaultServices();
        live = std::make_unique<LiveSwitcher>(*module, std::move(services));
        return live->start();
    }

    bool holdingIsOn() const
    {
        return live->engine().gate().read(
            [](const TapGate::State& s) { return !s.hold.suspended && !s.hold.replaysLost; });
    }
    bool fixRuns() const
    {
        return live->engine().gate().read([](const TapGate::State& s) { return s.hold.working; });
    }

    void key(int64_t position, bool down) { user->key(*platform::KeyCodes::xKeycode(position), down); }
    // Each character on its key in `layout`, Shift around the capitals, 60 ms per key and 100 ms
    // more after a Space.
    void type(const std::string& text, const KeyLayout& layout)
    {
        for (std::string_view character : base::graphemes(text)) {
            auto stroke = character == " " ? std::optional(KeyStroke{uint16_t(kSpace), false, false})
                                           : layout.stroke(character);
            if (!stroke)
                continue;
            if (stroke->shift) {
                key(kShift, true);
                pause(0.06);
            }
            key(stroke->keyCode, true);
            key(stroke->keyCode, false);
            pause(0.06 + (character == " " ? 0.1 : 0));
            if (stroke->shift)
                key(kShift, false);
        }
    }
};

const std::vector<std::pair<std::string, bool>>& kWords = test::fortyMixedCaseWords();

void fortyWordsOnABusyMachine(benchmark::State& state)
{
    Desktop desktop;
    if (!desktop.start()) {
        state.SkipWithError("Xvfb with XInput 2.1, XTEST and XKEYBOARD is not available");
        return;
    }
    int runsHoldingOn = 0, runs = 0, capitalsKept = 0, capitals = 0;
    for (auto _ : state) {
        XkbLockGroup(desktop.server.display(), XkbUseCoreKbd, 0);
        XSync(desktop.server.display(), False);
        if (!desktop.startSwitcher()) {
            state.SkipWithError("the switcher did not start");
            return;
        }
        bool holdingOn = true;
        for (const auto& [word, russian] : kWords) {
            const KeyLayout& selected = desktop.keyboard->currentSourceID() == BuiltinLayouts::us().id()
                ? BuiltinLayouts::us()
                : BuiltinLayouts::russianPC();
            const KeyLayout& intended = russian ? BuiltinLayouts::russianPC() : BuiltinLayouts::us();
            std::string keys;
            for (std::string_view character : base::graphemes(word))
                if (auto stroke = intended.stroke(character))
                    keys += selected.character(*stroke).value_or("?");
            desktop.type(keys + " ", selected);
            const bool fixed = waitFor(
                [&] { return desktop.live->engine().buffer().text().ends_with(word + " ") && !desktop.fixRuns(); },
                5);
            ++capitals;
            capitalsKept += fixed ? 1 : 0;
            waitFor([&] { return !desktop.fixRuns(); }, 5);
            holdingOn = holdingOn && desktop.holdingIsOn();
        }
        ++runs;
        runsHoldingOn += holdingOn ? 1 : 0;
    }
    desktop.live.reset();
    state.counters["runs"] = runs;
    state.counters["runs_holding_on"] = runsHoldingOn;
    state.counters["capitals"] = capitals;
    state.counters["capitals_kept"] = capitalsKept;
}
BENCHMARK(fortyWordsOnABusyMachine)->Iterations(20)->Unit(benchmark::kSecond);

void aSwallowedReplayTurnsHoldingOff(benchmark::State& state)
{
    Desktop desktop;
    if (!desktop.start()) {
        state.SkipWithError("Xvfb with XInput 2.1, XTEST and XKEYBOARD is not available");
        return;
    }
    std::vector<double> timings;
    int offWithTheProblem = 0;
    for (auto _ : state) {
        XkbLockGroup(desktop.server.display(), XkbUseCoreKbd, 0);
        XSync(desktop.server.display(), False);
        if (!desktop.startSwitcher()) {
            state.SkipWithError("the switcher did not start");
            return;
        }
        // The keys typed while a fix runs are held and played again after it: the first of them
        // is swallowed, and the user types on at the same pace. A Space first: a key of the last
        // run still on its way makes a word of its own, not part of this one.
        desktop.type(" ghbdtn", BuiltinLayouts::us());
        desktop.key(kSpace, true);
        desktop.key(kSpace, false);
        desktop.tap->swallowNext = true;
        waitFor([&] { return desktop.input->isHolding(); }, 5);
        const auto letter = BuiltinLayouts::us().stroke("a")->keyCode;
        bool off = false;
        for (const auto start = Clock::now(); !off && Clock::now() - start < std::chrono::seconds(5);) {
            desktop.key(letter, true);
            desktop.key(letter, false);
            pause(0.06);
            off = !desktop.tap->swallowNext && !desktop.holdingIsOn() && desktop.module->problem().has_value();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - desktop.tap->swallowedAt).count();
        if (off && desktop.module->problem() == SwitcherEngine::kReplaysLostProblem) {
            ++offWithTheProblem;
            timings.push_back(seconds);
        }
        state.SetIterationTime(seconds);
    }
    desktop.live.reset();
    std::sort(timings.begin(), timings.end());
    state.counters["off_with_problem"] = offWithTheProblem;
    state.counters["max_s"] = timings.empty() ? 0 : timings.back();
}
BENCHMARK(aSwallowedReplayTurnsHoldingOff)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Busy processes for the whole run, ended with it.
std::vector<pid_t> startLoad(int count)
{
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            volatile unsigned long spin = 0;
            for (;;)
                spin = spin + 1;
        }
        if (pid > 0)
            children.push_back(pid);
    }
    return children;
}

} // namespace

int main(int argc, char** argv)
{
    int load = 0;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--load=", 7) == 0)
            load = std::atoi(argv[i] + 7);
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    const auto children = startLoad(load);
    QCoreApplication app(count, args.data());
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    base::installMainLoop(nullptr);
    for (pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return 0;
}
