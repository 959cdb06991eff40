// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "app/stores/SettingsStore.h"
#include "app/stores/Storage.h"
#include "platform/x11/X11ServerMark.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <ifaddrs.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Far beyond a start on a loaded machine.
constexpr double kStartSeconds = 60;

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

size_t launchLines(const test::LexoraDesktop& desktop)
{
    std::string log = fileText(desktop.home() / "state" / "Lexora" / "lexora.log");
    size_t count = 0;
    for (size_t at = log.find("Запуск Lexora"); at != std::string::npos;
         at = log.find("Запуск Lexora", at + 1))
        ++count;
    return count;
}

std::filesystem::path instanceFolder(const test::LexoraDesktop& desktop)
{
    return desktop.home() / "run" / "lexora";
}

std::filesystem::path socketOf(const test::LexoraDesktop& desktop)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(instanceFolder(desktop), error))
        if (entry.path().extension() == ".socket")
            return entry.path();
    return {};
}

unsigned permissionsOf(const std::filesystem::path& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Sends `message` on the running copy's socket; what it answered before closing.
std::string ask(const std::filesystem::path& socket, const std::string& message)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket.native().copy(address.sun_path, sizeof address.sun_path - 1);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) == ssize_t(message.size())) {
        ::shutdown(fd, SHUT_WR);
        test::spinUntil(
            [&] {
                pollfd ready{fd, POLLIN, 0};
                if (::poll(&ready, 1, 0) <= 0)
                    return false;
                char buffer[64];
                ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
                if (count > 0)
                    reply.append(buffer, size_t(count));
                return count <= 0;
            },
            kStartSeconds);
    }
    ::close(fd);
    return reply;
}

// Another user's copy, as if it had planted its files while the runtime folder was open to all: a
// lock anyone can open, held, and a socket that says "ok" to every request.
class StrangersCopy {
public:
    static constexpr uid_t kNobody = 65534;

    explicit StrangersCopy(const std::filesystem::path& folder, const std::string& name)
    {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(asked_) != 0)
            return;
        std::string lock = (folder / (name + ".lock")).string();
        std::string socketPath = (folder / (name + ".socket")).string();
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls from here on: the test process has threads.
            int held = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
            int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
            bool planted = held >= 0 && ::fchmod(held, 0666) == 0 && ::fchown(held, kNobody, kNobody) == 0
                && ::flock(held, LOCK_EX) == 0 && listening >= 0
                && ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
                && ::chown(socketPath.c_str(), kNobody, kNobody) == 0
                && ::chmod(socketPath.c_str(), 0666) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0
                && ::listen(listening, 8) == 0;
            char state = planted ? 'y' : 'n';
            [[maybe_unused]] ssize_t told = ::write(ready[1], &state, 1);
            for (;;) {
                int fd = ::accept(listening, nullptr, nullptr);
                char buffer[64];
                [[maybe_unused]] ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                [[maybe_unused]] ssize_t sent = ::send(fd, "ok\n", 3, MSG_NOSIGNAL);
                [[maybe_unused]] ssize_t noted = ::write(asked_[1], "a", 1);
                ::close(fd);
            }
        }
        ::close(ready[1]);
        char state = 'n';
        pollfd wait{ready[0], POLLIN, 0};
        if (pid_ > 0 && ::poll(&wait, 1, 30000) == 1 && ::read(ready[0], &state, 1) == 1)
            planted_ = state == 'y';
        ::close(ready[0]);
    }

    ~StrangersCopy()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(asked_[0]);
        ::close(asked_[1]);
    }

    bool planted() const { return planted_; }
    // Whether anyone sent it a request.
    bool wasAsked() const
    {
        pollfd wait{asked_[0], POLLIN, 0};
        return ::poll(&wait, 1, 0) == 1;
    }

private:
    pid_t pid_ = -1;
    int asked_[2] = {-1, -1};
    bool planted_ = false;
};

// The name of the lock and socket of the test's display, as the program makes it: the mark on the
// server, whatever name reaches it.
std::string instanceName()
{
    auto mark = platform::X11ServerMark::take(test::x11TestEnvironment().displayName());
    return "display-" + (mark ? mark->text() : std::string("none"));
}

// What ssh -X does: a TCP port on this machine that leads to another X server, here the unix
// socket of a private one. Every connection is copied both ways until either side ends.
class XForwarder {
public:
    XForwarder(uint16_t port, std::string target, in_addr_t host = htonl(INADDR_LOOPBACK))
        : target_(std::move(target))
    {
        listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int reuse = 1;
        ::setsockopt(listening_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = host;
        ready_ = ::pipe2(stop_, O_CLOEXEC) == 0 && listening_ >= 0
            && ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(listening_, 16) == 0;
        if (ready_)
            thread_ = std::thread([this] { run(); });
    }

    ~XForwarder()
    {
        if (thread_.joinable()) {
            [[maybe_unused]] ssize_t told = ::write(stop_[1], "x", 1);
            thread_.join();
        }
        for (int fd : {listening_, stop_[0], stop_[1]})
            if (fd >= 0)
                ::close(fd);
    }

    bool ready() const { return ready_; }
    int connections() const { return connections_.load(); }

private:
    void run()
    {
        std::map<int, int> peer; // each end to the other
        for (;;) {
            std::vector<pollfd> watched{{stop_[0], POLLIN, 0}, {listening_, POLLIN, 0}};
            for (const auto& [fd, other] : peer)
                watched.push_back({fd, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
                break;
            if (watched[0].revents)
                break;
            if (watched[1].revents & POLLIN) {
                int client = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
                int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                target_.copy(address.sun_path, sizeof address.sun_path - 1);
                if (client >= 0 && server >= 0
                    && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                    peer[client] = server;
                    peer[server] = client;
                    ++connections_;
                } else {
                    ::close(client);
                    ::close(server);
                }
            }
            for (size_t i = 2; i < watched.size(); ++i) {
                if (!watched[i].revents || !peer.count(watched[i].fd))
                    continue;
                char buffer[65536];
                ssize_t count = ::recv(watched[i].fd, buffer, sizeof buffer, 0);
                int other = peer[watched[i].fd];
                bool sent = count > 0;
                for (ssize_t done = 0; sent && done < count;) {
                    ssize_t part = ::send(other, buffer + done, size_t(count - done), MSG_NOSIGNAL);
                    sent = part > 0;
                    done += std::max<ssize_t>(part, 0);
                }
                if (!sent) {
                    ::close(watched[i].fd);
                    ::close(other);
                    peer.erase(watched[i].fd);
                    peer.erase(other);
                }
            }
        }
        for (const auto& [fd, other] : peer)
            ::close(fd);
    }

    std::string target_;
    int listening_ = -1;
    int stop_[2] = {-1, -1};
    bool ready_ = false;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// This machine's first IPv4 address outside the loopback network, if it has one.
std::optional<in_addr_t> ownNetworkAddress()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<in_addr_t> found;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        in_addr_t address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        if ((ntohl(address) >> 24) != 127)
            found = address;
    }
    ::freeifaddrs(list);
    return found;
}

std::string dotted(in_addr_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr value{address};
    ::inet_ntop(AF_INET, &value, text, sizeof text);
    return text;
}

class SecondCopyX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(desktop_.isReady(), desktop_.missing());
        // The model that needs no key: no first window opens, so a window of the running copy is
        // the hand-over's.
        desktop_.prepareDatabase([](lexora::Storage& storage) {
            lexora::SettingsStore(storage).model.set(lexora::SettingsStore::kOnDeviceModelID);
        });
        service_.on("GET", "/v1/models", test::ServerReply::json(200, R"({"data":[],"has_more":false})"));
    }

    std::unique_ptr<test::LexoraProcess> start(const test::Environment& environment = {})
    {
        return std::make_unique<test::LexoraProcess>(
            desktop_, service_.url(), std::vector<std::string>{}, environment);
    }

    bool showsTrayIcon(const test::LexoraProcess& program)
    {
        return test::embeddedTrayIcon(desktop_.display(), desktop_.trayHost(), program.pid()) != 0;
    }

    // A later start ends in time and well, having handed over to the running copy.
    ::testing::AssertionResult secondStartHandsOver(const test::Environment& environment = {})
    {
        auto second = start(environment);
        std::optional<int> status = second->waitForExit(kStartSeconds);
        if (!status)
            return ::testing::AssertionFailure() << "the second copy keeps running\n" << second->output();
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
            return ::testing::AssertionFailure() << "the second start ended with status " << *status << "\n"
                                                 << second->output();
        return ::testing::AssertionSuccess();
    }

    bool opensSettings(const test::LexoraProcess& running)
    {
        return test::spinUntil(
            [&] { return test::activeWindowOf(desktop_.display(), running.pid()) != 0; }, kStartSeconds);
    }

    test::LexoraDesktop desktop_;
    test::LoopbackServer service_;
};

} // namespace

// Autostart and a manual launch: the second start hands over to the running copy, which opens
// its settings, and ends without a tray icon or a launch of its own.
TEST_F(SecondCopyX11, ASecondStartOpensTheRunningCopysSettingsAndEnds)
{
    auto running = start();
    ASSERT_TRUE(test::spinUntil([&] { return showsTrayIcon(*running); }, kStartSeconds)) << running->output();
    ASSERT_EQ(test::activeWindowOf(desktop_.display(), running->pid()), 0u) << "a first window opened";

    ASSERT_TRUE(secondStartHandsOver());
    EXPECT_TRUE(opensSettings(*running)) << "the running copy did not open its settings";
    EXPECT_FALSE(running->waitForExit(0));
    EXPECT_EQ(launchLines(desktop_), 1u);
}

// The socket is the user's alone, and the running copy answers nothing but its one request.
TEST_F(SecondCopyX11, TheRunningCopyListensPrivatelyForItsOneRequest)
{
    auto running = start();
    ASSERT_TRUE(test::spinUntil([&] { return showsTrayIcon(*running); }, kStartSeconds)) << running->output();
    std::filesystem::path socket = socketOf(desktop_);
    ASSERT_FALSE(socket.empty()) << "no socket in " << instanceFolder(desktop_);
    EXPECT_EQ(permissionsOf(instanceFolder(desktop_)), 0700u);
    EXPECT_EQ(permissionsOf(socket), 0600u);

    for (const std::string& message :
        std::vector<std::string>{"quit\n", "show-settings", "show-settings\nquit\n", std::string(4096, 'x')})
        EXPECT_EQ(ask(socket, message), "") << "answered «" << message.substr(0, 40) << "»";
    EXPECT_EQ(ask(socket, "show-settings\n"), "ok\n");
    EXPECT_FALSE(running->waitForExit(0));
}

// Two starts at the same moment: one runs, the other hands over to it.
TEST_F(SecondCopyX11, TwoStartsAtOnceLeaveOneRunningCopy)
{
    auto first = start();
    auto second = start();
    ASSERT_TRUE(
        test::spinUntil([&] { return first->waitForExit(0) || second->waitForExit(0); }, kStartSeconds))
        << "both copies keep running";
    test::LexoraProcess& ended = first->waitForExit(0) ? *first : *second;
    test::LexoraProcess& running = first->waitForExit(0) ? *second : *first;
    EXPECT_TRUE(WIFEXITED(*ended.waitForExit(0)) && WEXITSTATUS(*ended.waitForExit(0)) == 0)
        << ended.output();
    EXPECT_TRUE(test::spinUntil([&] { return showsTrayIcon(running); }, kStartSeconds)) << running.output();
    EXPECT_FALSE(running.waitForExit(0)) << running.output();
    EXPECT_EQ(launchLines(desktop_), 1u);
}

// A copy killed outright leaves its socket behind; the next start is not held up by it.
TEST_F(SecondCopyX11, ACopyThatWasKilledDoesNotBlockTheNextStart)
{
    auto killed = start();
    ASSERT_TRUE(test::spinUntil([&] { return showsTrayIcon(*killed); }, kStartSeconds)) << killed->output();
    ::kill(killed->pid(), SIGKILL);
    ASSERT_TRUE(killed->waitForExit(kStartSeconds));
    ASSERT_FALSE(socketOf(desktop_).empty()) << "the killed copy left no socket to trip over";

    auto next = start();
    EXPECT_TRUE(test::spinUntil([&] { return showsTrayIcon(*next) || next->waitForExit(0); }, kStartSeconds));
    EXPECT_FALSE(next->waitForExit(0)) << next->output();
    EXPECT_TRUE(showsTrayIcon(*next));
}

// Every way of naming the running copy's X server reaches that copy: none starts a second one.
TEST_F(SecondCopyX11, EveryNameOfTheDisplayHandsOverToTheRunningCopy)
{
    auto running = start();
    ASSERT_TRUE(test::spinUntil([&] { return showsTrayIcon(*running); }, kStartSeconds)) << running->output();
    const std::string display = test::x11TestEnvironment().displayName();
    const std::string number = display.substr(display.rfind(':') + 1);
    const auto port = uint16_t(6000 + std::stoi(number));
    const std::string socket = "/tmp/.X11-unix/X" + number;
    // The private server takes no TCP: each address reaches it through a port of the test's, as it
    // reaches a server that listens on TCP.
    std::vector<std::pair<std::string, in_addr_t>> hosts
        = {{"localhost", htonl(INADDR_LOOPBACK)}, {"127.0.0.2", htonl(0x7f000002)}};
    if (auto own = ownNetworkAddress())
        hosts.emplace_back(dotted(*own), *own);
    std::vector<std::unique_ptr<XForwarder>> forwarders;
    for (const auto& [name, address] : hosts) {
        forwarders.push_back(std::make_unique<XForwarder>(port, socket, address));
        ASSERT_TRUE(forwarders.back()->ready()) << name << ":" << port << " is taken";
    }
    std::vector<std::string> names = {":" + number + ".0", "unix:" + number};
    for (const auto& [name, address] : hosts)
        names.push_back(name + ":" + number + (name == "localhost" ? ".0" : ""));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(secondStartHandsOver({{"DISPLAY", name}}));
    }
    EXPECT_FALSE(running->waitForExit(0));
    EXPECT_EQ(launchLines(desktop_), 1u);
}

// A runtime folder too deep for a socket address: the running copy still listens there, says how
// in its log, and a second start hands over at once.
TEST_F(SecondCopyX11, ARunningCopyInADeepRuntimeFolderIsReached)
{
    std::filesystem::path runtime = desktop_.home() / "run" / std::string(110, 'r');
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const test::Environment environment{{"XDG_RUNTIME_DIR", runtime.string()}};
    auto running = start(environment);
    ASSERT_TRUE(test::spinUntil([&] { return showsTrayIcon(*running); }, kStartSeconds)) << running->output();
    EXPECT_NE(test::programLog(desktop_).find("/proc/self/fd/"), std::string::npos)
        << test::programLog(desktop_);

    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(secondStartHandsOver(environment));
    // The hand-over's own wait is 20 s: the answer came, not the end of the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    EXPECT_EQ(launchLines(desktop_), 1u);
}

// Another user's lock and socket, planted while the folder was open to all, are not taken for a
// running copy: the program says so and runs, and never asks the stranger.
TEST_F(SecondCopyX11, AnotherUsersLockAndSocketAreNotTrusted)
{
    LEXORA_REQUIRE(::geteuid() == 0, "playing another user needs root");
    std::filesystem::create_directories(instanceFolder(desktop_));
    std::filesystem::permissions(instanceFolder(desktop_), std::filesystem::perms::all);
    StrangersCopy stranger(instanceFolder(desktop_), instanceName());
    ASSERT_TRUE(stranger.planted());

    auto running = start();
    EXPECT_TRUE(
        test::spinUntil([&] { return showsTrayIcon(*running) || running->waitForExit(0); }, kStartSeconds));
    ASSERT_FALSE(running->waitForExit(0)) << running->output();
    EXPECT_FALSE(stranger.wasAsked());
    EXPECT_EQ(permissionsOf(instanceFolder(desktop_)), 0700u);
    std::string log = test::programLog(desktop_);
    EXPECT_NE(log.find("Чужой файл в папке запуска не принят и удалён: "
                  + (instanceFolder(desktop_) / instanceName()).string() + ".lock"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find(instanceName() + ".socket"), std::string::npos) << log;

    // The running copy is the one a later start reaches.
    ASSERT_TRUE(secondStartHandsOver());
    EXPECT_FALSE(stranger.wasAsked());
    EXPECT_EQ(launchLines(desktop_), 1u);
}

// Another user made the runtime folder, or every folder beside it that a fixed rule could name:
// none is used, yet one copy still runs per server. The program takes a folder whose name others
// cannot know, says why, and a second start finds the copy there.
TEST_F(SecondCopyX11, FoldersOfAnotherUserGiveWayToAPrivateOneThatEveryStartFinds)
{
    LEXORA_REQUIRE(::geteuid() == 0, "playing another user needs root");
    constexpr uid_t kStranger = 4242;
    const struct {
        const char* name;
        int spares; // "lexora-2" … beside "lexora"
    } cases[] = {{"the runtime folder", 0}, {"it and lexora-2 … lexora-9", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A runtime folder shared by all, like /tmp.
        const std::filesystem::path shared = desktop_.home() / ("shared-" + std::to_string(c.spares));
        std::filesystem::create_directories(shared);
        std::filesystem::permissions(shared, std::filesystem::perms(01777));
        std::vector<std::filesystem::path> taken = {shared / "lexora"};
        for (int spare = 2; spare <= c.spares + 1; ++spare)
            taken.push_back(shared / ("lexora-" + std::to_string(spare)));
        for (const auto& folder : taken) {
            std::filesystem::create_directory(folder);
            ASSERT_EQ(::chown(folder.c_str(), kStranger, kStranger), 0);
        }
        const test::Environment environment{{"XDG_RUNTIME_DIR", shared.string()}};
        const size_t launches = launchLines(desktop_);

        auto running = start(environment);
        ASSERT_TRUE(test::spinUntil(
            [&] { return showsTrayIcon(*running) || running->waitForExit(0); }, kStartSeconds));
        ASSERT_FALSE(running->waitForExit(0)) << running->output();
        std::string log = test::programLog(desktop_);
        EXPECT_NE(log.find("Папка запуска " + taken.front().string()
                      + " не принята: её владелец — "
                        "пользователь 4242"),
            std::string::npos)
            << log;
        EXPECT_NE(log.find("имя которой другим пользователям не угадать"), std::string::npos) << log;
        for (const auto& folder : taken)
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;

        ASSERT_TRUE(secondStartHandsOver(environment));
        EXPECT_TRUE(opensSettings(*running)) << "the running copy did not open its settings";
        EXPECT_EQ(launchLines(desktop_), launches + 1);
    }
}

// A folder where the lock or the socket should be (made by hand, or by another program) is moved
// aside with what it holds: one copy still runs, and a second start hands over to it.
TEST_F(SecondCopyX11, AFolderInPlaceOfTheLockOrTheSocketIsMovedAside)
{
    for (const char* suffix : {".lock", ".socket"}) {
        SCOPED_TRACE(suffix);
        std::filesystem::create_directories(instanceFolder(desktop_));
        std::filesystem::permissions(instanceFolder(desktop_), std::filesystem::perms::owner_all);
        const std::filesystem::path blocked = instanceFolder(desktop_) / (instanceName() + suffix);
        std::filesystem::create_directory(blocked);
        std::ofstream(blocked / "kept") << suffix;
        const size_t launches = launchLines(desktop_);

        auto running = start();
        ASSERT_TRUE(test::spinUntil(
            [&] { return showsTrayIcon(*running) || running->waitForExit(0); }, kStartSeconds));
        ASSERT_FALSE(running->waitForExit(0)) << running->output();
        ASSERT_TRUE(secondStartHandsOver());
        EXPECT_EQ(launchLines(desktop_), launches + 1);
        std::string log = test::programLog(desktop_);
        EXPECT_EQ(log.find("Личная папка"), std::string::npos) << log;
        bool kept = false;
        for (const auto& entry : std::filesystem::directory_iterator(instanceFolder(desktop_)))
            kept = kept || fileText(entry.path() / "kept") == suffix;
        EXPECT_TRUE(kept) << "the folder's file is gone";
    }
}

// "localhost:N" that leads to another machine's server (ssh -X) while a copy runs on the local
// ":N": the start there is a copy of its own on that server, which a later start there reaches;
// the local copy is left alone.
TEST_F(SecondCopyX11, ALocalNameForwardedToAnotherServerGetsItsOwnCopy)
{
    auto local = start();
    ASSERT_TRUE(test::spinUntil([&] { return showsTrayIcon(*local); }, kStartSeconds)) << local->output();

    test::XvfbServer remote;
    LEXORA_REQUIRE(remote.display(), "a second Xvfb did not start");
    const std::string display = test::x11TestEnvironment().displayName();
    const int number = std::stoi(display.substr(display.rfind(':') + 1));
    XForwarder forwarder(uint16_t(6000 + number), "/tmp/.X11-unix/X" + remote.name().substr(1));
    ASSERT_TRUE(forwarder.ready()) << "port " << 6000 + number << " is taken";
    const test::Environment forwarded{{"DISPLAY", "localhost:" + std::to_string(number)}};

    auto there = start(forwarded);
    ASSERT_TRUE(
        test::spinUntil([&] { return launchLines(desktop_) == 2 || there->waitForExit(0); }, kStartSeconds))
        << there->output();
    EXPECT_FALSE(there->waitForExit(0)) << "the start on the forwarded display ended\n" << there->output();
    EXPECT_GT(forwarder.connections(), 0);

    ASSERT_TRUE(secondStartHandsOver(forwarded));
    EXPECT_EQ(launchLines(desktop_), 2u);
    EXPECT_FALSE(there->waitForExit(0)) << there->output();
    EXPECT_FALSE(local->waitForExit(0)) << local->output();
    EXPECT_EQ(test::activeWindowOf(desktop_.display(), local->pid()), 0u)
        << "the local copy opened its settings for a start on another server";
}
