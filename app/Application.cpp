#include "app/Application.h"

#include "AppInfo.h"
#include "app/AppDelegate.h"
#include "app/QuitApplication.h"
#include "app/SingleInstance.h"
#include "app/WindowManager.h"
#include "app/runtime/AppIcon.h"
#include "app/runtime/RunMode.h"
#include "base/qt/QtMainLoop.h"
#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/diagnostics/Log.h"
#include "kit/diagnostics/MainBundle.h"
#include "kit/settings_ui/QtTranslations.h"
#include "platform/qt/ClipboardHandOver.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ServerMark.h"

#include <QApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lexora {
namespace {

int signalPipe[2] = {-1, -1};
// The same note for the start's watch (see `StartWatch`).
int startPipe[2] = {-1, -1};
volatile std::sig_atomic_t terminationRequested = 0;

void onTerminationSignal(int signal)
{
    int saved = errno;
    terminationRequested = signal;
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
    [[maybe_unused]] ssize_t noted = ::write(startPipe[1], &byte, 1);
    errno = saved;
}

// SIGTERM (logout, `kill`) and SIGINT (Ctrl+C in a terminal) end the program through its main
// loop, so that shutdown runs as it does on quit. Taken first thing: a signal at any moment of
// start-up is noted and acted on once the loop runs. A launcher that started us with them
// blocked would keep them pending for ever, so they are unblocked.
void catchTerminationSignals()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        signalPipe[0] = signalPipe[1] = -1;
    if (::pipe2(startPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        startPipe[0] = startPipe[1] = -1;
    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    pthread_sigmask(SIG_UNBLOCK, &termination, nullptr);
}

// Until the main loop runs, nothing acts on a signal but the checks between the start's steps,
// and a step can hang (an X server that accepts and never answers, a file that blocks its
// reader). After a signal the start has this long to end as a quit ends; then the process ends
// at once.
constexpr auto kStartEndGrace = std::chrono::seconds(3);

class StartWatch {
public:
    StartWatch()
    {
        if (startPipe[0] >= 0 && ::pipe2(told_, O_CLOEXEC) == 0)
            thread_ = std::thread([this] { watch(); });
    }

    ~StartWatch()
    {
        tell(kEnded);
        if (thread_.joinable())
            thread_.join();
        for (int fd : told_)
            if (fd >= 0)
                ::close(fd);
    }

    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

    // The main loop acts on signals from here on; a signal noted before still has to end the start.
    void loopRuns() { tell(kLoopRuns); }

private:
    static constexpr char kLoopRuns = 'l';
    static constexpr char kEnded = 'e';

    void tell(char what)
    {
        if (told_[1] < 0)
            return;
        [[maybe_unused]] ssize_t written = ::write(told_[1], &what, 1);
    }

    // The next word of the main thread, or 0 once `deadline` passed.
    char heard(std::chrono::steady_clock::time_point deadline)
    {
        for (;;) {
            auto left
                = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return 0;
            pollfd wait{told_[0], POLLIN, 0};
            char what = 0;
            if (::poll(&wait, 1, int(left.count())) == 1 && ::read(told_[0], &what, 1) == 1)
                return what;
        }
    }

    void watch()
    {
        for (;;) {
            pollfd waits[2] = {{startPipe[0], POLLIN, 0}, {told_[0], POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0)
                continue;
            if (waits[0].revents)
                break;
            // The loop took over, or the start ended, before any signal.
            return;
        }
        auto deadline = std::chrono::steady_clock::now() + kStartEndGrace;
        for (char what = heard(deadline); what != 0; what = heard(deadline)) {
            if (what == kEnded)
                return;
        }
        int signal = terminationRequested;
        std::fprintf(stderr, "Lexora: запуск не закончился за %lld с после сигнала завершения, выход сразу\n",
            static_cast<long long>(kStartEndGrace.count()));
        std::signal(signal, SIG_DFL);
        ::kill(::getpid(), signal);
        ::_exit(128 + signal);
    }

    int told_[2] = {-1, -1};
    std::thread thread_;
};

bool terminating() { return terminationRequested != 0; }

void quitOnTerminationSignals(QApplication& app)
{
    if (signalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        while (::read(signalPipe[0], &byte, 1) > 0) { }
        quitApplication();
    });
}

// A later start waits this long for the running copy, which may itself be starting.
constexpr auto kHandOverWait = std::chrono::seconds(20);

// A screenshot run, a test run and the error-report commands do their job beside a running copy.
bool isPlainStart(const std::vector<std::string>& arguments)
{
    auto has = [&](std::string_view name) {
        return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
    };
    return !RunMode::isUnderTests() && !RunMode::isSnapshot() && !has("--send-test-report")
        && !has("--crash");
}

// This start's place among the user's copies on this display.
struct Instance {
    // Tells this X server from another reached by the same name (a forwarded "localhost:10"); kept
    // while the program runs, so that the mark outlives a server reset before Qt connects.
    std::unique_ptr<platform::X11ServerMark> mark;
    std::unique_ptr<SingleInstance> held; // while this is the running copy
    std::vector<std::string> notes; // what the check found, for the log
    std::optional<int> exitCode; // this start ends here
};

Instance claimInstance(const std::vector<std::string>& arguments)
{
    Instance instance;
    if (!isPlainStart(arguments))
        return instance;
    instance.mark = platform::X11ServerMark::take(platform::x11DisplayName());
    // The mark alone: every name that reaches the server ("127.0.0.2:0", this machine's address)
    // finds the same one. Without a server that answers, its name is all there is.
    std::string server = instance.mark ? instance.mark->text() : SingleInstance::defaultDisplay();
    instance.held = std::make_unique<SingleInstance>(
        SingleInstance::defaultFolder(), server, SingleInstance::defaultKeep());
    SingleInstance::Claim claim = instance.held->claim(kHandOverWait, terminating);
    instance.notes = instance.held->notes();
    switch (claim) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::handedOver:
        std::fprintf(stderr, "Lexora уже запущена: открыты её настройки.\n");
        instance.exitCode = 0;
        break;
    case SingleInstance::Claim::noAnswer:
        if (!terminating())
            std::fprintf(stderr, "Lexora уже запущена, но не ответила.\n");
        instance.exitCode = terminating() ? 0 : 1;
        break;
    case SingleInstance::Claim::unavailable:
        instance.held.reset();
        break;
    }
    return instance;
}

} // namespace

int runApplication(int argc, char** argv, const ServiceEndpoints& endpoints)
{
    catchTerminationSignals();
    StartWatch startWatch;
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    Instance instance = claimInstance(arguments);
    if (instance.exitCode)
        return *instance.exitCode;

    QApplication app(argc, argv);
    base::AppInfo info = appInfo();
    // Before anything logs: the log's folder, the launch line, What's New and the updater read it.
    orvane::setMainAppInfo(info);
    // What the layers below the kit log (an accessibility bus that is missing) goes to the log.
    orvane::Log::installAsBaseSink();
    for (const std::string& note : instance.notes)
        orvane::Log::warn(note);
    QApplication::setApplicationName(QString::fromStdString(info.name));
    QApplication::setApplicationVersion(QString::fromStdString(info.version));
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own texts (field menus, spin boxes, file dialogs) and the kit's in Russian, as all of
    // ours, whatever the locale.
    orvane::installQtTranslations("ru");
    orvane::DiagnosticsTexts::setApplicationLanguages({"ru"});
    // Every window, the About page and the settings' headers take it from here.
    QApplication::setWindowIcon(appIcon());

    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    quitOnTerminationSignals(app);
    auto quitAtOnce = quitAtOnceOnQtQuit(app);
    int code = 0;
    {
        AppDelegate delegate(std::move(arguments), requestQuit, endpoints);
        // A signal that came during start-up ends the program before its loop would begin.
        if (!terminating())
            delegate.launch(terminating);
        if (instance.held) {
            instance.held->listen([&delegate] {
                if (WindowManager* windows = delegate.windows())
                    windows->showSettings(std::nullopt);
            });
        }
        startWatch.loopRuns();
        if (!terminating())
            code = QApplication::exec();
        if (instance.held)
            instance.held->listen({});
        delegate.shutdown();
        // Qt's own hand-over, as the application ends, waits 5 s for a manager that never answers.
        platform::handClipboardToManager();
    }
    base::installMainLoop(nullptr);
    return code;
}

} // namespace lexora
