// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "app/stores/SettingsStore.h"
#include "app/stores/Storage.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"

#include <X11/Xlib.h>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

    std::unique_ptr<test::LexoraProcess> start()
    {
        return std::make_unique<test::LexoraProcess>(desktop_, service_.url());
    }

    bool showsTrayIcon(const test::LexoraProcess& program)
    {
        return test::embeddedTrayIcon(desktop_.display(), desktop_.trayHost(), program.pid()) != 0;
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

    auto second = start();
    std::optional<int> status = second->waitForExit(kStartSeconds);
    ASSERT_TRUE(status) << "the second copy keeps running\n" << second->output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << second->output();
    EXPECT_TRUE(test::spinUntil(
        [&] { return test::activeWindowOf(desktop_.display(), running->pid()) != 0; }, kStartSeconds))
        << "the running copy did not open its settings";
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
