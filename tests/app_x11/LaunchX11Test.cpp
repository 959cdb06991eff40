// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "app/stores/SettingsStore.h"
#include "app/stores/Storage.h"
#include "app/switcher/SwitcherModule.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/Requirement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <pthread.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Far beyond a start on a loaded machine.
constexpr double kStartSeconds = 60;
constexpr double kQuitSeconds = 30;

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string logOf(const test::LexoraDesktop& desktop)
{
    return test::programLog(desktop);
}

// Whether `pid` has a handler for SIGTERM, as the kernel shows it.
bool catchesSigterm(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

std::string windowName(Display* display, unsigned long window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
            XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after, &data)
            == Success
        && data)
        name.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return name;
}

std::string describe(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The program's process whose SIGTERM is blocked from before its start and already pending: it
// reaches the program the moment its handling is in place, before anything else starts.
std::unique_ptr<test::LexoraProcess> startWithPendingSigterm(
    const test::LexoraDesktop& desktop, const std::string& service)
{
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &old);
    auto program = std::make_unique<test::LexoraProcess>(desktop, service);
    ::kill(program->pid(), SIGTERM);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return program;
}

struct StopMoment {
    const char* name;
    bool pendingFromStart;
    // Waits until the moment has come; false when it never did.
    std::function<bool(const test::LexoraDesktop&, const test::LexoraProcess&)> reached;
};

void PrintTo(const StopMoment& moment, std::ostream* out) { *out << moment.name; }

class LaunchX11 : public ::testing::TestWithParam<StopMoment> { };

} // namespace

// A SIGTERM at any moment of start-up (a session logging out, `kill`) ends the program cleanly:
// exit status 0, the goodbye in the log, and the database intact. The switcher is on, so its
// language models are loading in the background while the program quits.
TEST_P(LaunchX11, ASigtermDuringStartUpEndsTheProgramCleanly)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase(
        [](lexora::Storage& storage) { storage.saveSetting(lexora::SwitcherModule::kEnabledKey, "1"); });
    test::LoopbackServer service;
    service.on("GET", "/v1/models", test::ServerReply::json(200, R"({"data":[],"has_more":false})"));
    const StopMoment& moment = GetParam();
    std::unique_ptr<test::LexoraProcess> program = moment.pendingFromStart
        ? startWithPendingSigterm(desktop, service.url())
        : std::make_unique<test::LexoraProcess>(desktop, service.url());
    if (!moment.pendingFromStart) {
        ASSERT_TRUE(test::spinUntil([&] { return moment.reached(desktop, *program); }, kStartSeconds))
            << moment.name << " never came\n"
            << program->output() << logOf(desktop);
        ::kill(program->pid(), SIGTERM);
    }

    std::optional<int> status = program->waitForExit(kQuitSeconds);
    ASSERT_TRUE(status) << "SIGTERM " << moment.name << " did not end the program\n" << program->output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "SIGTERM " << moment.name << ": " << describe(*status) << "\n"
        << program->output();
    std::string log = logOf(desktop);
    EXPECT_TRUE(log.ends_with("[INFO] Выход\n")) << "SIGTERM " << moment.name << ", the log:\n" << log;
    lexora::Storage storage(lexora::AppDatabase::open(desktop.dataHome() / "Lexora"), std::nullopt);
    EXPECT_FALSE(storage.openingError()) << *storage.openingError();
    EXPECT_TRUE(lexora::SettingsStore(storage).onboardingFinished.get());
}

const StopMoment kMoments[] = {
    {"pending before the program ran", true, {}},
    {"as soon as the program takes it", false,
        [](const test::LexoraDesktop&, const test::LexoraProcess& program) {
            return catchesSigterm(program.pid());
        }},
    {"at the launch line, before the tray icon", false,
        [](const test::LexoraDesktop& desktop, const test::LexoraProcess&) {
            return logOf(desktop).find("Запуск Lexora") != std::string::npos;
        }},
    {"once the tray icon shows", false,
        [](const test::LexoraDesktop& desktop, const test::LexoraProcess& program) {
            return test::embeddedTrayIcon(desktop.display(), desktop.trayHost(), program.pid()) != 0;
        }},
};

std::string momentName(const ::testing::TestParamInfo<StopMoment>& info)
{
    const char* names[] = {"PendingBeforeStart", "AsSoonAsTaken", "AtTheLaunchLine", "OnceTheTrayIconShows"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Moments, LaunchX11, ::testing::ValuesIn(kMoments), momentName);

// What the icon does not need is loaded after it, or when first used: Qt Multimedia and the audio
// libraries behind it with the switcher's first sound (never while the switcher is off), libcurl
// and the TLS libraries behind it with the first transfer (none without a key).
TEST(LaunchX11Libraries, TheIconShowsWithoutTheAudioAndNetworkLibraries)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase();
    test::LoopbackServer service;
    test::LexoraProcess program(desktop, service.url());

    ASSERT_TRUE(test::spinUntil(
        [&] { return test::embeddedTrayIcon(desktop.display(), desktop.trayHost(), program.pid()) != 0; },
        kStartSeconds))
        << program.output();
    std::string maps = fileText("/proc/" + std::to_string(program.pid()) + "/maps");
    for (const char* library : {"/libQt6Multimedia.so", "/libpulse.so", "/libcurl.so", "/libgnutls.so"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

// With a key the launch fetches the model list; once it is in, libcurl and the libraries behind it
// leave the program until the next transfer.
TEST(LaunchX11Libraries, TheNetworkLibrariesLeaveOnceTheModelListIsIn)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    ASSERT_TRUE(desktop.storeKey("sk-test"));
    desktop.prepareDatabase();
    test::LoopbackServer service;
    service.on("GET", "/v1/models", test::ServerReply::json(200, R"({"data":[],"has_more":false})"));
    test::LexoraProcess program(desktop, service.url());

    ASSERT_TRUE(service.waitForRequests(1, std::chrono::seconds(int(kStartSeconds)))) << program.output();
    EXPECT_EQ(service.requests().front().path, "/v1/models");
    const std::string mapsPath = "/proc/" + std::to_string(program.pid()) + "/maps";
    std::string maps;
    EXPECT_TRUE(test::spinUntil(
        [&] {
            maps = fileText(mapsPath);
            return maps.find("/libcurl.so") == std::string::npos && maps.find("/libgnutls.so") == std::string::npos;
        },
        kStartSeconds))
        << maps;
}

// A session whose bus cannot be reached (a second user on a shared display): the program runs
// without accessibility, says why in the log, and opens its settings at the permissions it lacks.
TEST(LaunchX11Bus, WithoutASessionBusTheProgramRunsWithoutAccessibility)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase();
    test::LoopbackServer service;
    test::LexoraProcess program(
        desktop, service.url(), {}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});

    unsigned long window = 0;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            window = test::activeWindowOf(desktop.display(), program.pid());
            return window != 0 || program.waitForExit(0);
        },
        kStartSeconds))
        << "no window opened\n"
        << program.output();
    ASSERT_FALSE(program.waitForExit(0)) << describe(*program.waitForExit(0)) << "\n" << program.output();
    EXPECT_TRUE(
        test::spinUntil([&] { return windowName(desktop.display(), window) == "Разрешения"; }, kStartSeconds))
        << "the settings window shows «" << windowName(desktop.display(), window) << "»";
    EXPECT_NE(logOf(desktop).find("Специальные возможности недоступны"), std::string::npos) << logOf(desktop);
    EXPECT_NE(test::embeddedTrayIcon(desktop.display(), desktop.trayHost(), program.pid()), 0u);

    ::kill(program.pid(), SIGTERM);
    std::optional<int> status = program.waitForExit(kQuitSeconds);
    ASSERT_TRUE(status) << "SIGTERM did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
}

// A data folder the user cannot write (a read-only mount, the -shm file of the last run gone): the
// program starts on what is stored and writes nothing at launch, so no failed save replaces the
// notice that changes will not be kept.
TEST(LaunchX11ReadOnly, AReadOnlyDataFolderIsOnlyReadAtLaunch)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase();
    const auto folder = desktop.dataHome() / "Lexora";
    std::filesystem::remove(folder / "lexora.sqlite-shm");
    test::ReadOnlyFolder readOnly(folder);
    ASSERT_TRUE(readOnly.holds());
    test::LoopbackServer service;
    test::LexoraProcess program(desktop, service.url());

    ASSERT_TRUE(test::spinUntil(
        [&] {
            return test::hasStarted(desktop) && test::activeWindowOf(desktop.display(), program.pid()) != 0;
        },
        kStartSeconds))
        << program.output() << logOf(desktop);
    const std::string log = logOf(desktop);
    EXPECT_NE(log.find("База открыта только для чтения"), std::string::npos) << log;
    EXPECT_EQ(log.find("База: не удалось"), std::string::npos) << log;

    ::kill(program.pid(), SIGTERM);
    EXPECT_TRUE(program.waitForExit(kQuitSeconds)) << "SIGTERM did not end the program";
}
