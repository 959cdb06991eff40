// The real program on a private X server with openbox, an XEmbed tray host, the Secret Service
// and accessibility: from start to its icon embedded in the tray host (beside a minimal Qt tray
// program, with the CPU time and the shared libraries it took), from the panel's hotkey
// to the panel shown and holding the keyboard (right after a focus change, and with the focus
// settled, beside a plain Qt window shown by the same key), its resident memory once the
// launch's warm-up is over (beside the same minimal program), a whole screenshot run, and the
// tray menu's quit after a session of use (beside the same quit right after the start).
// Qt before Xlib: Xlib's macros break Qt's headers.
#include <QApplication>

#include "app/Snapshots.h"
#include "app/onboarding/OnboardingView.h"
#include "app/stores/ActionsStore.h"
#include "app/stores/SnippetsStore.h"
#include "app/stores/Storage.h"
#include "base/qt/QtMainLoop.h"
#include "base/Json.h"
#include "core/actions/AIAction.h"
#include "core/actions/ResultMode.h"
#include "core/layout/BuiltinLayouts.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "bench/PanelBenchFixture.h"
#include "platform/keys/KeyCodes.h"
#include "platform/windows/X11ActiveWindow.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <X11/extensions/XTest.h>

#include "tests/support/XvfbKeyboard.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sys/wait.h>
#include <time.h>
#include <thread>

namespace {

constexpr int kItemsAtScale = 10'000;

using Clock = std::chrono::steady_clock;

struct Session {
    test::LexoraDesktop desktop;
    test::LoopbackServer service;
};
Session* session = nullptr;

// Polls `done` about every millisecond, so that the time a condition became true is read
// closely; the event loop runs in between, as this process takes part in the session's
// accessibility like every other application.
bool pollUntil(const std::function<bool()>& done, double seconds)
{
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool iconEmbedded(pid_t program)
{
    return test::embeddedTrayIcon(session->desktop.display(), session->desktop.trayHost(), program) != 0;
}

// The CPU time a process has taken so far, all its threads together.
double cpuSeconds(pid_t pid)
{
    clockid_t clock;
    timespec time{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &time) != 0)
        return 0;
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// How many shared libraries a process has mapped.
size_t mappedLibraries(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line)) {
        size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            libraries.insert(line.substr(path));
    }
    return libraries.size();
}

double seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// The resident set of a process, in megabytes.
double residentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

bool shown(Display* display, unsigned long window)
{
    XWindowAttributes attributes;
    return window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

void press(test::XvfbKeyboard& keyboard, int64_t keyCode)
{
    unsigned int key = *platform::KeyCodes::xKeycode(keyCode);
    keyboard.key(key, true);
    keyboard.key(key, false);
}

} // namespace

// A program started on the session's desktop: the real one, or the floor.
class Launched {
public:
    virtual ~Launched() = default;
    virtual pid_t pid() const = 0;
    virtual std::string output() const { return {}; }
};

class LaunchedLexora final : public Launched {
public:
    LaunchedLexora()
        : program_(session->desktop, session->service.url())
    {
    }
    pid_t pid() const override { return program_.pid(); }
    std::string output() const override { return program_.output(); }

private:
    test::LexoraProcess program_;
};

// The floor of the launch and of the memory: a Qt program with a tray icon and nothing else, on
// the same desktop and in the same home.
class LaunchedFloor final : public Launched {
public:
    LaunchedFloor()
        : program_("./tray_icon", floorEnvironment())
    {
    }
    pid_t pid() const override { return program_.pid(); }

private:
    static std::vector<std::string> floorEnvironment()
    {
        std::vector<std::string> environment = session->desktop.homeEnvironment();
        environment.push_back("QT_QPA_PLATFORM=xcb");
        return environment;
    }
    test::ChildProcess program_;
};

// From start to the icon shown in the tray host; beside the wall time, the CPU time the process
// took until then and the shared libraries it had mapped.
void launchRounds(benchmark::State& state, const std::function<std::unique_ptr<Launched>()>& start)
{
    if (!session) {
        state.SkipWithError("the desktop did not start");
        return;
    }
    double cpu = 0;
    double libraries = 0;
    for (auto _ : state) {
        auto begin = Clock::now();
        std::unique_ptr<Launched> program = start();
        bool embedded = pollUntil([&] { return iconEmbedded(program->pid()); }, 30);
        state.SetIterationTime(seconds(Clock::now() - begin));
        cpu += cpuSeconds(program->pid());
        libraries += double(mappedLibraries(program->pid()));
        if (!embedded) {
            state.SkipWithError(("the icon was not embedded\n" + program->output()).c_str());
            break;
        }
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["libraries"] = benchmark::Counter(libraries, benchmark::Counter::kAvgIterations);
}

static void LaunchToTrayIcon(benchmark::State& state)
{
    launchRounds(state, [] { return std::make_unique<LaunchedLexora>(); });
}
BENCHMARK(LaunchToTrayIcon)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

static void LaunchToTrayIconFloor(benchmark::State& state)
{
    launchRounds(state, [] { return std::make_unique<LaunchedFloor>(); });
}
BENCHMARK(LaunchToTrayIconFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From right Alt to `target`'s window holding the keyboard. Each round the helper takes the
// keyboard back first, which closes the window of the round before; the key comes `settle` after
// that focus change.
void hotkeyRounds(benchmark::State& state, pid_t target, test::ChildProcess& helper,
    test::XvfbKeyboard& keyboard, std::chrono::milliseconds settle)
{
    Display* display = session->desktop.display();
    unsigned long window = 0;
    std::vector<double> rounds;
    for (auto _ : state) {
        helper.send("focus line 0 11");
        bool ready = helper.readLine(30) == "focused"
            && pollUntil(
                [&] { return test::activeWindowOf(display, helper.pid()) && !shown(display, window); }, 30);
        // The event loop runs meanwhile: this process answers the session's accessibility too.
        pollUntil([] { return false; }, seconds(settle));
        auto start = Clock::now();
        press(keyboard, 61); // right Alt
        bool opened = pollUntil([&] { return (window = test::activeWindowOf(display, target)) != 0; }, 30);
        rounds.push_back(seconds(Clock::now() - start));
        state.SetIterationTime(rounds.back());
        if (!ready || !opened) {
            state.SkipWithError("the window did not open");
            break;
        }
    }
    // Beside the mean, which the first opening weighs on.
    if (!rounds.empty()) {
        std::sort(rounds.begin(), rounds.end());
        state.counters["median_ms"] = rounds[rounds.size() / 2] * 1000;
    }
}

test::ChildProcess startHelper()
{
    return test::ChildProcess("./accessible_helper",
        std::vector<std::string>{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb"});
}

// The program's panel; `settle` 0 is a hotkey right after a focus change.
void hotkeyToPanel(benchmark::State& state, std::chrono::milliseconds settle)
{
    if (!session) {
        state.SkipWithError("the desktop did not start");
        return;
    }
    test::LexoraProcess program(session->desktop, session->service.url());
    test::XvfbKeyboard keyboard(session->desktop.display());
    test::ChildProcess helper = startHelper();
    if (!keyboard.isAvailable() || !helper.readLine(30).starts_with("ready ")
        || !pollUntil([&] { return iconEmbedded(program.pid()); }, 30)) {
        state.SkipWithError("the program or the helper did not start");
        return;
    }
    // Past the launch's warm-up, as a user's first hotkey would be.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    hotkeyRounds(state, program.pid(), helper, keyboard, settle);
}

static void HotkeyToPanelFocused(benchmark::State& state)
{
    hotkeyToPanel(state, std::chrono::milliseconds(0));
}
BENCHMARK(HotkeyToPanelFocused)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

static void HotkeyToPanelFocusSettled(benchmark::State& state)
{
    hotkeyToPanel(state, std::chrono::milliseconds(500));
}
BENCHMARK(HotkeyToPanelFocusSettled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The floor of both: a plain Qt window shown by the same key, grabbed with XGrabKey.
static void HotkeyToPlainWindowFloor(benchmark::State& state)
{
    if (!session) {
        state.SkipWithError("the desktop did not start");
        return;
    }
    test::XvfbKeyboard keyboard(session->desktop.display());
    test::ChildProcess helper = startHelper();
    test::ChildProcess floor("./hotkey_window",
        std::vector<std::string>{"QT_QPA_PLATFORM=xcb",
            "HOTKEY_WINDOW_KEYCODE=" + std::to_string(*platform::KeyCodes::xKeycode(61))});
    if (!keyboard.isAvailable() || !helper.readLine(30).starts_with("ready ")
        || floor.readLine(30) != "ready") {
        state.SkipWithError("the floor or the helper did not start");
        return;
    }
    hotkeyRounds(state, floor.pid(), helper, keyboard, std::chrono::milliseconds(500));
}
BENCHMARK(HotkeyToPlainWindowFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The resident set once the launch's warm-up is over, the switcher off, beside the floor's in the
// same wait.
static void IdleMemoryAfterWarmUp(benchmark::State& state)
{
    if (!session) {
        state.SkipWithError("the desktop did not start");
        return;
    }
    LaunchedLexora program;
    LaunchedFloor floor;
    if (!pollUntil([&] { return iconEmbedded(program.pid()) && iconEmbedded(floor.pid()); }, 30)) {
        state.SkipWithError("an icon was not embedded");
        return;
    }
    // The warm-up starts 1 s after the launch; give it time to finish.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    double megabytes = 0;
    for (auto _ : state)
        megabytes = residentMegabytes(program.pid());
    state.counters["resident_MB"] = megabytes;
    state.counters["floor_MB"] = residentMegabytes(floor.pid());
}
BENCHMARK(IdleMemoryAfterWarmUp)->Iterations(1);

static void ScreenshotRun(benchmark::State& state)
{
    if (!session) {
        state.SkipWithError("the desktop did not start");
        return;
    }
    size_t files = 12 + 1 + lexora::OnboardingView::steps().size() + 1;
    double waits = seconds(lexora::Snapshots::kSettle * files);
    for (auto _ : state) {
        test::TempDir folder;
        auto start = Clock::now();
        test::LexoraProcess program(
            session->desktop, session->service.url(), {"--snapshot", (folder / "shots").string()});
        std::optional<int> status = program.waitForExit(waits + 60);
        state.SetIterationTime(seconds(Clock::now() - start));
        size_t written = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "shots"))
            ++written;
        if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0 || written != files) {
            state.SkipWithError(("the screenshot run failed\n" + program.output()).c_str());
            break;
        }
    }
    state.counters["files"] = double(files);
    state.counters["waits_s"] = waits;
    state.counters["budget_s"] = waits + 5;
}
BENCHMARK(ScreenshotRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// A user's session: the panel's AI action replaces the field's selection with the service's
// answer, and a snippet's keyword typed after it expands, `rounds` times; each paste-back puts
// the user's clipboard back afterwards.
class UseSession {
public:
    UseSession(test::LexoraProcess& program, test::ChildProcess& helper, test::XvfbKeyboard& keyboard)
        : program_(program)
        , helper_(helper)
        , keyboard_(keyboard)
        , activeWindow_(test::x11TestEnvironment().displayName())
        , accessibility_(activeWindow_)
    {
    }

    bool run(int rounds)
    {
        for (int round = 0; round < rounds; ++round) {
            // The expansion puts the user's clipboard back after its paste: the hotkey comes after.
            pollUntil([] { return false; }, 0.5);
            if (!focus("focus line 0 100") || !openPanel())
                return false;
            type("echo");
            press(keyboard_, 36); // Return
            if (!fieldShows(kAnswer) || !focus("focus line 6 6"))
                return false;
            type(";sig");
            if (!fieldShows(std::string(kAnswer) + kSnippetText))
                return false;
        }
        return true;
    }

    static constexpr const char* kAnswer = "Готово";
    static constexpr const char* kSnippetText = "Lexora snippet";

private:
    bool focus(const std::string& command)
    {
        helper_.send(command);
        return helper_.readLine(30) == "focused"
            && pollUntil([&] { return test::activeWindowOf(session->desktop.display(), helper_.pid()); }, 30);
    }
    bool openPanel()
    {
        press(keyboard_, 61); // right Alt
        return pollUntil([&] { return test::activeWindowOf(session->desktop.display(), program_.pid()); }, 30);
    }
    void type(const std::string& text)
    {
        for (char character : text) {
            auto stroke = lexora::BuiltinLayouts::us().stroke(std::string(1, character));
            press(keyboard_, stroke->keyCode);
        }
    }
    bool fieldShows(const std::string& expected)
    {
        return pollUntil(
            [&] {
                auto element = accessibility_.focusedElement(std::chrono::milliseconds(250));
                return element && element->processId() == helper_.pid()
                    && element->text({0, 200}).value_or("") == expected;
            },
            30);
    }

    test::LexoraProcess& program_;
    test::ChildProcess& helper_;
    test::XvfbKeyboard& keyboard_;
    platform::X11ActiveWindow activeWindow_;
    platform::AtspiAccessibility accessibility_;
};

// From a click on the tray menu's last row, «Выйти из Lexora», to the end of the process, after
// `rounds` rounds of use.
void quitRounds(benchmark::State& state, int rounds)
{
    if (!session) {
        state.SkipWithError("the desktop did not start");
        return;
    }
    session->desktop.prepareDatabase([](lexora::Storage& storage) {
        lexora::SnippetsStore(storage).save({base::newUUID(), ";sig", UseSession::kSnippetText, true});
        lexora::AIAction action;
        action.id = base::newUUID();
        action.title = "Echo";
        action.prompt = "{Выделенный текст}";
        action.mode = lexora::ResultMode::replace;
        lexora::ActionsStore(storage).save(action);
    });
    Display* display = session->desktop.display();
    for (auto _ : state) {
        test::LexoraProcess program(session->desktop, session->service.url());
        test::XvfbKeyboard keyboard(display);
        test::ChildProcess helper = startHelper();
        if (!keyboard.isAvailable() || !helper.readLine(30).starts_with("ready ")
            || !pollUntil([&] { return iconEmbedded(program.pid()) && test::hasStarted(session->desktop); }, 60)) {
            state.SkipWithError(("the program or the helper did not start\n" + program.output()).c_str());
            break;
        }
        if (!UseSession(program, helper, keyboard).run(rounds)) {
            state.SkipWithError(("the session of use did not go through\n" + program.output()).c_str());
            break;
        }
        unsigned long icon = test::embeddedTrayIcon(display, session->desktop.trayHost(), program.pid());
        test::KeyboardGrabWatch grab(display);
        test::rightClick(display, icon);
        if (!pollUntil([&] { return test::openMenuOf(display, program.pid()) != 0; }, 30) || !grab.waitForGrab(30)) {
            state.SkipWithError("the tray menu did not open");
            break;
        }
        // A click on the last row, as a user quits.
        unsigned long menu = test::openMenuOf(display, program.pid());
        XWindowAttributes attributes;
        XGetWindowAttributes(display, menu, &attributes);
        XTestFakeMotionEvent(display, DefaultScreen(display), attributes.x + attributes.width / 2,
            attributes.y + attributes.height - 12, CurrentTime);
        XSync(display, False);
        // The menu takes the pointer's move before the click, as under a user's hand.
        pollUntil([] { return false; }, 0.3);
        auto start = Clock::now();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        std::optional<int> status = program.waitForExit(30);
        state.SetIterationTime(seconds(Clock::now() - start));
        if (!status) {
            state.SkipWithError(("the quit row did not end the program\n" + program.output()).c_str());
            break;
        }
    }
    state.counters["rounds_of_use"] = rounds;
}

static void QuitRightAfterStart(benchmark::State& state) { quitRounds(state, 0); }
BENCHMARK(QuitRightAfterStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

static void QuitAfterUse(benchmark::State& state) { quitRounds(state, 10); }
BENCHMARK(QuitAfterUse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The panel over a user's data at scale: 10,000 snippets and 10,000 actions in the program's
// database. Last, as it leaves them there.
static void HotkeyToPanelAtScale(benchmark::State& state)
{
    if (!session) {
        state.SkipWithError("the desktop did not start");
        return;
    }
    session->desktop.prepareDatabase(
        [](lexora::Storage& storage) { bench::fillAtScale(storage.db(), kItemsAtScale); });
    hotkeyToPanel(state, std::chrono::milliseconds(500));
}
BENCHMARK(HotkeyToPanelAtScale)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char** argv)
{
    if (!test::enterX11TestEnvironment())
        return 1;
    auto [manager, managerUp] = test::startWindowManager(test::x11TestEnvironment().displayName());
    {
        QApplication app(argc, argv);
        base::QtMainLoop loop;
        base::installMainLoop(&loop);
        Session state;
        state.service.on(
            "GET", "/v1/models", test::ServerReply::json(200, R"({"data":[],"has_more":false})"));
        state.service.on("POST", "/v1/messages",
            test::ServerReply::eventStream({"event: message_start\ndata: {\"type\":\"message_start\",\"message\":{}}\n\n",
                "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Готово\"}}\n\n",
                "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n"}));
        if (managerUp && state.desktop.isReady() && state.desktop.storeKey("sk-bench")) {
            state.desktop.prepareDatabase();
            session = &state;
        } else {
            std::fprintf(stderr, "the desktop did not start: %s\n",
                managerUp ? state.desktop.missing().c_str() : "openbox did not start");
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        session = nullptr;
        base::installMainLoop(nullptr);
    }
    if (manager > 0) {
        ::kill(manager, SIGTERM);
        ::waitpid(manager, nullptr, 0);
    }
    return 0;
}
