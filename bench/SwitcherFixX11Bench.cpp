// The automatic fix after a Space on a private desktop (Xvfb, a private bus with AT-SPI, a Qt line
// edit in another process): the user types "ghbdtn" on the server's own keyboard, then Space; the
// switcher checks the field over AT-SPI, erases with Backspace and types "привет " by XTest. Each
// stage is timed, and in the same iteration its floors: one AT-SPI text read of the same field, and
// the same keys typed by a bare XTest client, paced at the same key delay, until the field shows
// them. Arguments: how long the user holds the Space down, and the key delay. Medians and p95 as
// counters, in milliseconds; `failed` counts Spaces after which the field did not show the fix.
//
// Stages: `decide` from the Space's press to the start of the check (the tap, the decision, any
// waits before the check); `check` the focused field and its text before the caret (read again
// while the field lags); `keys_up` until the first Backspace; `erase` to the last Backspace sent;
// `retype` to the last key sent; `shown` until the field shows the fix. `total` runs from the
// Space's press, `from_up` from its release; `check_reads` counts the check's reads of the text.
// With FIX_TRACE=1 in the environment, each failed Space prints what the field showed.
#include "app/switcher/FixRunner.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/X11SwitcherTap.h"
#include "app/textio/FocusedText.h"
#include "base/Text.h"
#include "base/qt/QtMainLoop.h"
#include "bench/SwitcherBenchSupport.h"
#include "core/layout/BuiltinLayouts.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/X11KeySender.h"
#include "platform/qt/X11KeyboardSwitchFilter.h"
#include "platform/windows/X11ActiveWindow.h"
#include "tests/app_x11/LiveSwitcherOnXvfb.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/ForwardingKeySender.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

// Qt before Xlib: Xlib's Bool and Status macros break Qt's headers.
#include "tests/support/XvfbKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

using namespace lexora;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int64_t kSpace = 49;
constexpr int64_t kBackspace = 51;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

uint32_t x(int64_t position) { return *platform::KeyCodes::xKeycode(position); }

// When the stages of one fix ended.
struct Stamps {
    std::optional<Clock::time_point> checkStart, checkEnd, firstBackspace, lastBackspace, lastKey;
    // What the check read last, and its caret.
    std::optional<std::string> read;
    std::optional<platform::TextRange> caret;
    int reads = 0;
};

// The switcher's key sender, noting when it sent its keys.
class TimedSender final : public test::ForwardingKeySender {
public:
    TimedSender(platform::KeySender& inner, Stamps& stamps)
        : ForwardingKeySender(inner)
        , stamps_(stamps)
    {
    }
    void press(int64_t keyCode, uint32_t modifiers, platform::EventMark mark) override
    {
        ForwardingKeySender::press(keyCode, modifiers, mark);
        const auto now = Clock::now();
        if (keyCode == kBackspace && !stamps_.lastKey) {
            if (!stamps_.firstBackspace)
                stamps_.firstBackspace = now;
            stamps_.lastBackspace = now;
        } else {
            stamps_.lastKey = now;
        }
    }

private:
    Stamps& stamps_;
};

// The focused field, noting when its last read of the check returned.
class TimedElement final : public platform::AccessibleElement {
public:
    TimedElement(std::shared_ptr<platform::AccessibleElement> inner, Stamps& stamps)
        : inner_(std::move(inner))
        , stamps_(stamps)
    {
    }
    int32_t processId() override { return inner_->processId(); }
    std::optional<platform::AccessibleRole> role() override { return noted(inner_->role()); }
    bool isEditable() override { return noted(inner_->isEditable()); }
    std::optional<platform::TextRange> selectedRange() override
    {
        stamps_.caret = inner_->selectedRange();
        return noted(stamps_.caret);
    }
    std::optional<std::string> selectedText() override { return noted(inner_->selectedText()); }
    std::optional<std::string> text(platform::TextRange range) override
    {
        stamps_.read = inner_->text(range);
        ++stamps_.reads;
        return noted(stamps_.read);
    }
    std::optional<base::Rect> bounds(platform::TextRange range) override { return noted(inner_->bounds(range)); }
    std::optional<base::Rect> frame() override { return noted(inner_->frame()); }
    std::optional<std::vector<platform::TextAttributeRun>> attributedText(platform::TextRange range) override
    {
        return noted(inner_->attributedText(range));
    }

private:
    template <class T> T noted(T value)
    {
        stamps_.checkEnd = Clock::now();
        return value;
    }
    std::shared_ptr<platform::AccessibleElement> inner_;
    Stamps& stamps_;
};

// The private desktop: the helper's line edit focused after "hello world", the switcher on it.
struct Desktop {
    Display* display = nullptr;
    // A client of its own that only types: the floor of the fix's typing.
    Display* bare = nullptr;
    std::unique_ptr<test::ChildProcess> helper;
    std::unique_ptr<test::XvfbKeyboard> user;
    std::unique_ptr<platform::X11ActiveWindow> window;
    std::unique_ptr<platform::AtspiAccessibility> accessibility;
    test::LiveSwitcherOnXvfb switcher;
    std::unique_ptr<TimedSender> timedSender;
    Stamps stamps;

    ~Desktop()
    {
        switcher.stop();
        helper.reset();
        platform::installAccessibility(nullptr);
        accessibility.reset();
        platform::installActiveWindow(nullptr);
        window.reset();
        user.reset();
        if (bare)
            XCloseDisplay(bare);
        if (display)
            XCloseDisplay(display);
    }

    std::string start()
    {
        const std::string name = test::x11TestEnvironment().displayName();
        display = XOpenDisplay(name.c_str());
        bare = XOpenDisplay(name.c_str());
        const std::string keymap = "setxkbmap -display " + name + " -layout us,ru";
        if (!display || !bare || std::system(keymap.c_str()) != 0)
            return "no display or no us,ru keymap";
        user = std::make_unique<test::XvfbKeyboard>(display);
        if (!user->isAvailable())
            return "Xvfb has no keyboard device of its own";
        window = std::make_unique<platform::X11ActiveWindow>(name);
        platform::installActiveWindow(window.get());
        accessibility = std::make_unique<platform::AtspiAccessibility>(*window);
        platform::installAccessibility(accessibility.get());
        if (!openField())
            return "the helper's field is not seen through AT-SPI";

        if (!switcher.open(name))
            return "no input thread, XTest or XKB";
        timedSender = std::make_unique<TimedSender>(*switcher.sender, stamps);
        setAuto(true);
        if (!switcher.start(services()))
            return "the switcher's tap did not start";
        // The Space that starts the first word context.
        if (!typeKey(kSpace))
            return "the switcher does not see the user's keys";
        return {};
    }

    bool openField()
    {
        helper = std::make_unique<test::ChildProcess>("./accessible_helper",
            std::vector<std::string>{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb"});
        const std::string ready = helper->readLine();
        if (!ready.starts_with("ready "))
            return false;
        const unsigned long helperWindow = std::stoul(ready.substr(6));
        if (!test::spinUntil([&] {
                XWindowAttributes attributes;
                return XGetWindowAttributes(display, helperWindow, &attributes)
                    && attributes.map_state == IsViewable;
            }))
            return false;
        XSetInputFocus(display, helperWindow, RevertToParent, CurrentTime);
        XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
            XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&helperWindow), 1);
        XSync(display, False);
        helper->send("focus line 11 11");
        return helper->readLine() == "focused" && test::spinUntil([&] { return endsWith("hello world"); }, 30);
    }

    LiveSwitcher::Services services()
    {
        auto services = switcher.services(
            std::make_unique<X11SwitcherTap>(*switcher.input), *timedSender, *accessibility);
        services.runner.focusedText = [this]() -> std::optional<FocusedText> {
            stamps.checkStart = Clock::now();
            // The program's own lookup, each read of its element noted.
            auto element = accessibility->focusedElement(FocusedText::kSwitcherTimeout);
            stamps.checkEnd = Clock::now();
            if (!element)
                return std::nullopt;
            return FocusedText(std::make_shared<TimedElement>(std::move(element), stamps));
        };
        return services;
    }

    void setAuto(bool on, int keyDelayMs = 1)
    {
        SwitcherSettings settings = switcher.module.settings();
        settings.keyDelayMs = keyDelayMs;
        settings.useSystemSpellChecker = false;
        settings.autoEnabled = on;
        switcher.module.setSettings(settings);
    }

    // The field's text ends with `tail`, read as the user would see it now.
    bool endsWith(const std::string& tail)
    {
        auto element = accessibility->focusedElement(250ms);
        if (!element)
            return false;
        auto before = FocusedText(element).textBeforeCaret(int64_t(base::utf16Length(tail)));
        return before == tail;
    }

    // Reads the field back to back until it ends with `tail`; false after 5 s.
    bool pollUntilEndsWith(const std::string& tail)
    {
        const auto deadline = Clock::now() + 5s;
        while (!endsWith(tail)) {
            if (Clock::now() > deadline)
                return false;
            QCoreApplication::processEvents();
        }
        return true;
    }

    // A key of the user's; returns once the switcher has it.
    bool typeKey(int64_t position)
    {
        const size_t count = switcher.live->engine().buffer().keys.size();
        user->key(x(position), true);
        user->key(x(position), false);
        return bench::sleepUntil([&] { return switcher.live->engine().buffer().keys.size() > count; });
    }
};

Desktop* desktop = nullptr;

// One Space-to-fix, with its floors; the per-stage timings of every iteration.
void fixAfterASpace(benchmark::State& state)
{
    if (!desktop) {
        state.SkipWithError("the private desktop did not start");
        return;
    }
    Desktop& d = *desktop;
    const auto hold = std::chrono::milliseconds(state.range(0));
    const int keyDelay = int(state.range(1));
    d.setAuto(true, keyDelay);
    const std::string word = "ghbdtn";
    std::map<std::string, std::vector<double>> timings;
    int failed = 0;
    for (auto _ : state) {
        XkbLockGroup(d.display, XkbUseCoreKbd, 0);
        XSync(d.display, False);
        for (char c : word)
            if (!d.typeKey(int64_t(BuiltinLayouts::us().stroke(std::string(1, c))->keyCode))) {
                state.SkipWithError("a key of the word did not reach the switcher");
                return;
            }
        // Settled, as a user's word is before its Space: shown in the field and no key held.
        if (!d.pollUntilEndsWith(word)) {
            state.SkipWithError("the word did not reach the field");
            return;
        }
        d.stamps = {};
        bench::sleepUntil([&] { return !d.switcher.input->isHolding(); });
        const auto press = Clock::now();
        d.user->key(x(kSpace), true);
        std::optional<Clock::time_point> up;
        auto release = [&] {
            d.user->key(x(kSpace), false);
            up = Clock::now();
        };
        QTimer releaseTimer;
        releaseTimer.setSingleShot(true);
        QObject::connect(&releaseTimer, &QTimer::timeout, release);
        if (hold.count() == 0)
            release();
        else
            releaseTimer.start(int(hold.count()));
        // The Space's release comes whenever the user lets go, also while the field is read.
        const bool typed
            = bench::sleepUntil([&] { return d.stamps.lastKey && !d.switcher.live->runner().working(); });
        const bool shown = typed && d.pollUntilEndsWith(" привет ");
        const auto end = Clock::now();
        bench::sleepUntil([&] { return up.has_value(); });
        state.SetIterationTime(std::chrono::duration<double>(end - press).count());
        if (!shown || !d.stamps.checkStart || !d.stamps.checkEnd || !d.stamps.lastBackspace) {
            // Counted, and the next word starts a context of its own after a Space.
            ++failed;
            if (std::getenv("FIX_TRACE")) {
                auto field = d.accessibility->focusedElement(250ms);
                std::fprintf(stderr, "not fixed: \"%s\"%s%s, read \"%s\"\n",
                    field ? FocusedText(field).textBeforeCaret(40).value_or("?").c_str() : "?",
                    typed ? "" : ", not typed", d.stamps.lastBackspace ? "" : ", not erased",
                    d.stamps.read.value_or("-").c_str());
            }
            bench::sleepUntil([&] { return !d.switcher.live->runner().working(); });
            d.switcher.live->engine().resetBuffer();
            d.typeKey(kSpace);
            continue;
        }
        const Stamps& s = d.stamps;
        timings["total"].push_back(milliseconds(end - press));
        timings["from_up"].push_back(milliseconds(end - *up));
        timings["decide"].push_back(milliseconds(*s.checkStart - press));
        timings["check"].push_back(milliseconds(*s.checkEnd - *s.checkStart));
        timings["check_reads"].push_back(s.reads);
        timings["keys_up"].push_back(milliseconds(*s.firstBackspace - *s.checkEnd));
        timings["erase"].push_back(milliseconds(*s.lastBackspace - *s.firstBackspace));
        timings["retype"].push_back(milliseconds(*s.lastKey - *s.lastBackspace));
        timings["shown"].push_back(milliseconds(end - *s.lastKey));

        // The floors, with the switcher looking away: one read of the field's text, and the same
        // keys (seven Backspaces and the word's seven keys) from a bare client, in the first
        // group, paced at the fix's key delay.
        d.setAuto(false, keyDelay);
        // Without its undo armed: the first Backspace would undo the fix.
        d.switcher.live->engine().resetBuffer();
        auto field = d.accessibility->focusedElement(250ms);
        auto caret = field ? field->selectedRange() : std::nullopt;
        const auto readStart = Clock::now();
        auto text = caret ? field->text({caret->location - 8, 8}) : std::nullopt;
        timings["floor_read"].push_back(milliseconds(Clock::now() - readStart));
        if (text != " привет ") {
            state.SkipWithError("the floor's read did not return the field's text");
            return;
        }
        XkbLockGroup(d.bare, XkbUseCoreKbd, 0);
        XSync(d.bare, False);
        std::vector<uint32_t> keys(7, x(kBackspace));
        for (char c : word + " ")
            keys.push_back(x(c == ' ' ? kSpace : int64_t(BuiltinLayouts::us().stroke(std::string(1, c))->keyCode)));
        const auto typeStart = Clock::now();
        for (uint32_t key : keys) {
            XTestFakeKeyEvent(d.bare, key, True, CurrentTime);
            XTestFakeKeyEvent(d.bare, key, False, CurrentTime);
            XFlush(d.bare);
            if (keyDelay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(keyDelay));
        }
        if (!d.pollUntilEndsWith(" ghbdtn ")) {
            state.SkipWithError("the floor's keys did not reach the field");
            return;
        }
        timings["floor_type"].push_back(milliseconds(Clock::now() - typeStart));
        // The floor's keys are no word of the user's.
        bench::sleepUntil([&] { return d.switcher.live->engine().buffer().endsWithWhitespace(); });
        d.switcher.live->engine().resetBuffer();
        d.setAuto(true, keyDelay);
    }
    state.counters["failed"] = failed;
    for (auto& [name, values] : timings) {
        state.counters[name + "_p50"] = bench::percentile(values, 50);
        state.counters[name + "_p95"] = bench::percentile(values, 95);
    }
    std::vector<double> floors;
    for (size_t i = 0; i < timings["total"].size(); ++i)
        floors.push_back(timings["floor_read"][i] + timings["floor_type"][i]);
    const double floorP50 = bench::percentile(floors, 50);
    state.counters["floors_p50"] = floorP50;
    state.counters["total_over_floors"] = floorP50 > 0 ? bench::percentile(timings["total"], 50) / floorP50 : 0;
}
BENCHMARK(fixAfterASpace)->ArgNames({"hold_ms", "key_delay_ms"})->Args({0, 1})->Args({80, 1})->Args({0, 0})->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!test::enterX11TestEnvironment())
        return 1;
    QApplication app(argc, argv);
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    // As the program runs: Qt keeps its keymap when the switcher's keys follow the user's.
    auto keyboardSwitch = platform::X11KeyboardSwitchFilter::install();
    {
        Desktop state;
        const std::string problem = state.start();
        if (problem.empty())
            desktop = &state;
        else
            std::fprintf(stderr, "%s\n", problem.c_str());
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        desktop = nullptr;
    }
    base::installMainLoop(nullptr);
    return 0;
}
