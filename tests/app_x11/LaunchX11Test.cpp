// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "app/stores/SettingsStore.h"
#include "app/stores/Storage.h"
#include "app/switcher/SwitcherModule.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/AtspiTree.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/Requirement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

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

std::string logOf(const test::LexoraDesktop& desktop) { return test::programLog(desktop); }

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

// Whether the program's tray icon shows within the start's deadline, the program running on.
::testing::AssertionResult showsItsIcon(const test::LexoraDesktop& desktop, test::LexoraProcess& program)
{
    test::spinUntil(
        [&] {
            return test::embeddedTrayIcon(desktop.display(), desktop.trayHost(), program.pid()) != 0
                || program.waitForExit(0);
        },
        kStartSeconds);
    if (std::optional<int> status = program.waitForExit(0))
        return ::testing::AssertionFailure() << "the program ended, " << describe(*status) << "\n"
                                             << program.output();
    if (test::embeddedTrayIcon(desktop.display(), desktop.trayHost(), program.pid()) == 0)
        return ::testing::AssertionFailure() << "no tray icon\n" << program.output();
    return ::testing::AssertionSuccess();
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

// A second start opens the running copy's settings; their general page, opened here, reads the
// autostart entry.
void openGeneralPage(const test::LexoraDesktop& desktop, const test::LexoraProcess& program, const std::string& service)
{
    test::LexoraProcess second(desktop, service);
    EXPECT_TRUE(second.waitForExit(kStartSeconds)) << second.output();
    const auto general = [&] {
        return test::waitForAtspi(program.pid(), [](const test::AtspiObject& object) {
            return object.role() == "list item" && object.name() == "Общие" && object.isShowing();
        });
    };
    test::AtspiObject entry = general();
    EXPECT_TRUE(entry) << "the settings did not open\n" << program.output();
    if (entry) {
        test::click(desktop.display(), entry);
        EXPECT_TRUE(test::spinUntil([&] { return general().isSelected(); }, kStartSeconds))
            << "the general page did not open";
    }
}

// The most memory the process `pid` has held, in bytes (its VmHWM).
std::uintmax_t peakMemory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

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

// Pipes in place of the files the program reads at its start and when its settings open: the
// stored window and flag settings, the autostart entry, a crash file and a waiting report. None
// of them is waited on: the settings pipe is set aside as a damaged file is, the program runs,
// its settings open, and SIGTERM ends it cleanly.
TEST(LaunchX11HostileFiles, PipesInPlaceOfItsFilesHoldNeitherTheStartNorTheSettings)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase();
    const std::filesystem::path folder = desktop.home() / "config" / "Lexora";
    const std::filesystem::path reports = desktop.home() / "state" / "Lexora" / "reports";
    const std::filesystem::path pipes[] = {folder / "defaults.json",
        desktop.home() / "config" / "autostart" / "lexora.desktop", reports / "crash-1.crash",
        reports / "00000000000000000001-a.json"};
    for (const auto& pipe : pipes) {
        std::filesystem::create_directories(pipe.parent_path());
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << pipe;
    }
    test::LoopbackServer service;
    // Over AT-SPI the test opens the settings page that reads the autostart entry.
    test::LexoraProcess program(
        desktop, service.url(), {}, test::Environment{{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});

    ASSERT_TRUE(showsItsIcon(desktop, program)) << "the start stopped at a pipe";
    EXPECT_NE(logOf(desktop).find("defaults.json не обычный файл, сохранён как"), std::string::npos)
        << logOf(desktop);
    bool setAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        setAside = setAside
            || (entry.path().filename().string().starts_with("defaults.json.damaged-") && entry.is_fifo());
    EXPECT_TRUE(setAside);

    openGeneralPage(desktop, program, service.url());

    ::kill(program.pid(), SIGTERM);
    std::optional<int> status = program.waitForExit(kQuitSeconds);
    if (!status) {
        // Writers let a blocked open go on, so that the test ends.
        for (const auto& pipe : pipes)
            ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
    }
    ASSERT_TRUE(status) << "SIGTERM did not end the program\n" << program.output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
}

// Files of 2 GB (sparse) in place of the stored window and flag settings, the autostart entry, a
// crash file and a waiting report: none is read whole. The settings file is set aside as too
// large, the program runs, its general page opens, and the program never held half of one such
// file in memory.
TEST(LaunchX11HostileFiles, FilesFarLargerThanAnyItWritesAreNotReadWhole)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase();
    constexpr std::uintmax_t kFileBytes = std::uintmax_t(2) << 30;
    const std::filesystem::path folder = desktop.home() / "config" / "Lexora";
    const std::filesystem::path reports = desktop.home() / "state" / "Lexora" / "reports";
    for (const auto& [file, head] : {std::pair{folder / "defaults.json", R"({"a":true})"},
             std::pair{desktop.home() / "config" / "autostart" / "lexora.desktop",
                 "[Desktop Entry]\nType=Application\nExec=lexora\n"},
             std::pair{reports / "crash-1.crash", "lexora-crash 1\nsignal 11\ntime 1\nframes\n"},
             std::pair{reports / "00000000000000000001-a.json", "{}"}}) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << head;
        std::filesystem::resize_file(file, kFileBytes);
    }
    test::LoopbackServer service;
    test::LexoraProcess program(
        desktop, service.url(), {}, test::Environment{{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});

    ASSERT_TRUE(showsItsIcon(desktop, program));
    EXPECT_NE(logOf(desktop).find("defaults.json слишком велик, сохранён как"), std::string::npos)
        << logOf(desktop);
    openGeneralPage(desktop, program, service.url());
    EXPECT_LT(peakMemory(program.pid()), kFileBytes / 2);

    ::kill(program.pid(), SIGTERM);
    std::optional<int> status = program.waitForExit(kQuitSeconds);
    ASSERT_TRUE(status) << "SIGTERM did not end the program\n" << program.output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe(*status);
}

// An X server that takes the connection and never answers holds the start in its first X call,
// where no check for a signal can come. SIGTERM still ends the program, a moment later.
TEST(LaunchX11HostileFiles, ASigtermEndsAStartHeldByAnXServerThatNeverAnswers)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase();
    // The abstract socket that libxcb tries first for ":N"; it listens and accepts nothing.
    int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int number = 900;
    for (; silent >= 0 && number < 1000; ++number) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
        if (!std::filesystem::exists(name)
            && ::bind(silent, reinterpret_cast<sockaddr*>(&address),
                   socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size()))
                == 0
            && ::listen(silent, 8) == 0)
            break;
    }
    ASSERT_LT(number, 1000) << "no free display number";
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{silent};
    test::LoopbackServer service;
    test::LexoraProcess program(desktop, service.url(), {}, {{"DISPLAY", ":" + std::to_string(number)}});

    ASSERT_TRUE(test::spinUntil(
        [&] {
            pollfd caller{silent, POLLIN, 0};
            return (::poll(&caller, 1, 0) == 1 && catchesSigterm(program.pid())) || program.waitForExit(0);
        },
        kStartSeconds))
        << "the program never called the server\n"
        << program.output();
    ASSERT_FALSE(program.waitForExit(0)) << program.output();
    ::kill(program.pid(), SIGTERM);
    std::optional<int> status = program.waitForExit(kQuitSeconds);
    ASSERT_TRUE(status) << "SIGTERM did not end the program\n" << program.output();
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << describe(*status);
    EXPECT_NE(program.output().find("запуск не закончился"), std::string::npos) << program.output();
}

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
            return maps.find("/libcurl.so") == std::string::npos
                && maps.find("/libgnutls.so") == std::string::npos;
        },
        kStartSeconds))
        << maps;
}

// A session whose bus cannot be reached (a second user on a shared display): the program runs
// without accessibility, says why in the log, and opens its settings at the permissions it lacks.
// The settings window is the one window it shows: none flickers up and away before it.
TEST(LaunchX11Bus, WithoutASessionBusTheProgramRunsWithoutAccessibility)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    desktop.prepareDatabase();
    test::LoopbackServer service;
    test::FrameWatch frames(desktop.display());
    test::LexoraProcess program(
        desktop, service.url(), {}, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});

    unsigned long window = 0;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            window = test::activeWindowOf(desktop.display(), program.pid());
            if (window && windowName(desktop.display(), window) != "Разрешения")
                window = 0;
            return window != 0 || program.waitForExit(0);
        },
        kStartSeconds))
        << "no settings window at «Разрешения» opened\n"
        << program.output();
    ASSERT_FALSE(program.waitForExit(0)) << describe(*program.waitForExit(0)) << "\n" << program.output();
    EXPECT_EQ(frames.framed(), std::vector<unsigned long>{window}) << "the settings window is " << window;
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
