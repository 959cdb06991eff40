// The switcher on a private Xvfb: a Space opening a decision that ends with no fix, until the
// keyboard is let go, beside the floor any grab pays on that server (a bare grab, ungrab and
// sync from another client, once per Space); and the typer retyping "привет " with a 1 ms key delay until the server
// has sent every key back. p99 from per-iteration timings, reported as counters.
#include "app/switcher/SwitcherEngine.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/switcher/X11SwitcherTap.h"
#include "base/qt/QtMainLoop.h"
#include "bench/SwitcherBenchSupport.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyTranslation.h"
#include "platform/keys/X11KeySender.h"

#include <QCoreApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

// Qt before Xlib: Xlib's Bool and Status macros break Qt's headers.
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace lexora;
using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the main loop until `done` holds; false after 5 s.
bool spin(const std::function<bool()>& done)
{
    // The condition is tested before the time, so one that already holds returns true without
    // handling any events. Events are polled without sleeping, which keeps the delay in noticing
    // the condition small; the deadline is checked only between polls, so a slow handler can
    // overrun it.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// A private server with the us and ru layouts, the process's input thread on it, and the user.
struct Desktop {
    // The order of the members matters, since they are destroyed from last to first: the
    // subscription goes before the vector its callback appends to, the input thread before the
    // queue it was given, and the server last of all.
    test::XvfbServer server;
    platform::ExpectedEventQueue expected;
    std::unique_ptr<platform::X11InputThread> input;
    std::unique_ptr<test::XvfbKeyboard> user;
    std::vector<platform::InputEvent> seen;
    base::Subscription listening;

    // Returns false as soon as a piece is unavailable, and the callers then skip the benchmark.
    // The layouts are set before the input thread starts, so it begins with both groups present.
    bool start()
    {
        std::string command = "setxkbmap -display " + server.name() + " -layout us,ru";
        if (!server.display() || std::system(command.c_str()) != 0)
            return false;
        input = platform::X11InputThread::start(server.name(), expected);
        user = std::make_unique<test::XvfbKeyboard>(server.display());
        if (!input || !user->isAvailable())
            return false;
        // The callback keeps a pointer to this object, so a started Desktop must stay where it is.
        listening = input->listen([this](const platform::InputEvent& e) { seen.push_back(e); });
        return true;
    }
};

// The cheapest hold there is: grab the keyboard device, let it go and wait for the server.
class BareGrab {
public:
    // Takes the first slave keyboard whose name does not contain XTEST. The device stays at -1
    // both when the display cannot be opened and when no such keyboard is found, so isAvailable
    // covers both cases and must be checked before roundTrip.
    explicit BareGrab(const std::string& name)
        : display_(XOpenDisplay(name.c_str()))
    {
        int count = 0;
        XIDeviceInfo* devices = display_ ? XIQueryDevice(display_, XIAllDevices, &count) : nullptr;
        for (int i = 0; i < count && device_ < 0; ++i)
            if (devices[i].use == XISlaveKeyboard && !std::strstr(devices[i].name, "XTEST"))
                device_ = devices[i].deviceid;
        if (devices)
            XIFreeDeviceInfo(devices);
    }
    ~BareGrab()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    // A copy would close the same display a second time.
    BareGrab(const BareGrab&) = delete;
    BareGrab& operator=(const BareGrab&) = delete;

    bool isAvailable() const { return device_ >= 0; }
    Clock::duration roundTrip()
    {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
        XIEventMask mask{device_, sizeof bits, bits};
        const auto start = Clock::now();
        // The grab itself waits for a reply, but the ungrab is only queued; the sync sends it and
        // waits until the server has handled it. Without the sync the time would leave out the
        // letting go. The asynchronous modes keep events flowing during the grab.
        XIGrabDevice(display_, device_, DefaultRootWindow(display_), CurrentTime, None, XIGrabModeAsync,
            XIGrabModeAsync, False, &mask);
        XIUngrabDevice(display_, device_, CurrentTime);
        XSync(display_, False);
        return Clock::now() - start;
    }

private:
    Display* display_;
    int device_ = -1;
};

void spaceToUngrab(benchmark::State& state)
{
    // Declared before the engine so that it outlives it: the engine's tap refers to the input
    // thread held here.
    Desktop desktop;
    if (!desktop.start()) {
        state.SkipWithError("Xvfb with XInput 2.1, XTEST and XKEYBOARD is not available");
        return;
    }
    bench::SwitcherOwner owner;
    SwitcherEngine engine(owner, nullptr, std::make_unique<X11SwitcherTap>(*desktop.input));
    engine.start();
    BareGrab floor(desktop.server.name());
    if (!floor.isAvailable()) {
        state.SkipWithError("no second connection to the server");
        return;
    }
    const uint32_t space = *platform::KeyCodes::xKeycode(49);
    std::vector<double> timings;
    std::vector<double> floorTimings;
    for (auto _ : state) {
        const auto start = Clock::now();
        desktop.user->key(space, true);
        // The hold is also quiet before the Space arrives, so quiet alone would end the wait at
        // once. A buffer that is no longer empty shows that the engine has taken the key in; this
        // works in each round because the buffer is reset at the end of the one before.
        bool decided = bench::sleepUntil([&] {
            return !engine.buffer().isEmpty()
                && engine.gate().read([](const TapGate::State& s) { return s.hold.isQuiet(); });
        });
        // The input thread lets go of the keyboard without telling the main loop.
        while (decided && desktop.input->isHolding())
            std::this_thread::sleep_for(std::chrono::microseconds(10));
        // Taken after the hold is gone, so the time runs from the key press through the decision
        // to the keyboard being let go. The release of the key and the floor measurement below
        // stay outside it.
        const auto end = Clock::now();
        if (!decided) {
            state.SkipWithError("the Space was not decided");
            break;
        }
        timings.push_back(milliseconds(end - start));
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const auto ups = [&] {
            return std::count_if(desktop.seen.begin(), desktop.seen.end(),
                [](const platform::InputEvent& e) { return e.kind == platform::InputEvent::Kind::keyUp; });
        };
        // Counted before the key is released, so a higher count proves that this release has come
        // back. Together with the quiet, ungrabbed state it stops one round from running into the
        // next.
        const auto upsBefore = ups();
        desktop.user->key(space, false);
        spin([&] {
            return ups() > upsBefore && !desktop.input->isHolding()
                && engine.gate().read([](const TapGate::State& s) { return s.hold.isQuiet(); });
        });
        desktop.seen.clear();
        // Spaces only: the buffer would otherwise fill with one long word.
        engine.resetBuffer();
        // Measured once per Space, with the keyboard already let go, so both sets of timings are
        // gathered under the same conditions and the two grabs do not compete.
        floorTimings.push_back(milliseconds(floor.roundTrip()));
    }
    // The 99th percentiles work on copies; the medians below move the vectors away, so they have
    // to come last.
    const double p99 = bench::percentile(timings, 99);
    const double floorP99 = bench::percentile(floorTimings, 99);
    state.counters["p50_ms"] = bench::percentile(std::move(timings), 50);
    state.counters["p99_ms"] = p99;
    state.counters["floor_p50_ms"] = bench::percentile(std::move(floorTimings), 50);
    state.counters["floor_p99_ms"] = floorP99;
    // A ratio: 3 ms over a floor of 1.5 ms gives 2. A floor of zero gives 0 instead of a division
    // by zero.
    state.counters["p99_over_floor"] = floorP99 > 0 ? p99 / floorP99 : 0;
}
BENCHMARK(spaceToUngrab)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void typeWithKeyDelay(benchmark::State& state)
{
    Desktop desktop;
    if (!desktop.start()) {
        state.SkipWithError("Xvfb with XInput 2.1, XTEST and XKEYBOARD is not available");
        return;
    }
    // The sender and the input thread share one queue of expected events, which ties the keys sent
    // here to the events that are read back.
    auto sender = platform::X11KeySender::open(desktop.server.name(), desktop.expected);
    auto keymap = platform::KeyTranslation::fromNames("us,ru");
    // Both groups must be there: us is group 0 and ru is group 1, and the text below needs the
    // Russian letters.
    if (!sender || !keymap || keymap->groupCount() != 2) {
        state.SkipWithError("no XTest or no us,ru keymap");
        return;
    }
    SwitcherTyper::Services services;
    services.locate
        = [&](const std::string& character, uint32_t group) { return keymap->locate(character, group); };
    // The typer is told that the us group is current although the text is Russian, and that Caps
    // Lock is off, whatever the server's real state.
    services.currentGroup = [] { return 0u; };
    services.capsLock = [] { return false; };
    // Reports success without pasting anything. Text sent this way would produce no key events,
    // and the wait below would time out.
    services.paste = [](const std::string&, std::function<void()> done) { done(); };
    SwitcherTyper typer(*sender, services);
    const std::string text = "привет ";
    // Six letters and a space make 7 keys, each with a down and an up, so 14 events. The string's
    // own size would be wrong here: it is 13 bytes, as each Cyrillic letter takes two.
    const size_t keyEvents = 2 * 7;
    std::vector<double> timings;
    for (auto _ : state) {
        // Otherwise the 14 events of the previous round would satisfy the count at once.
        desktop.seen.clear();
        bool done = false;
        const auto start = Clock::now();
        typer.type(text, 1, [&] { done = true; });
        // Both conditions are needed: the callback tells that the typer has finished, and the
        // marked events tell that the server has sent the keys back. Events with other marks are
        // not counted.
        const bool typed = spin([&] {
            return done
                && std::count_if(desktop.seen.begin(), desktop.seen.end(),
                       [](const platform::InputEvent& e) {
                           return e.mark == platform::EventMark::switcherTyping;
                       })
                >= long(keyEvents);
        });
        const auto end = Clock::now();
        if (!typed) {
            // Leaves the loop but not the function, so the counters are still set from the rounds
            // that succeeded.
            state.SkipWithError("the keys did not come back");
            break;
        }
        timings.push_back(milliseconds(end - start));
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["p50_ms"] = bench::percentile(timings, 50);
    state.counters["p99_ms"] = bench::percentile(std::move(timings), 99);
}
// With 100 rounds, the 99th percentile rests on the slowest one or two, so a single stall can move
// it.
BENCHMARK(typeWithKeyDelay)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Uninstalled while the loop still exists, so no pointer to a destroyed loop is left behind.
    base::installMainLoop(nullptr);
    return 0;
}
