#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The status of `pid` once it ended within `limit`; nullopt when it is still running.
std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

} // namespace

// The real program on the private desktop, as a user would start it (not as a test run): it
// keeps running with its keyboard, switcher, panel and tray item, and a SIGTERM ends it cleanly.
TEST(LaunchX11, TheProgramRunsAndEndsCleanlyOnSigterm)
{
    LEXORA_REQUIRE(!test::x11TestEnvironment().displayName().empty(), "Xvfb is not available");
    LEXORA_REQUIRE(std::filesystem::exists("./lexora"), "the program was not built next to the tests");
    test::TempDir home;
    std::string homeVariable = "HOME=" + home.path().string();
    std::string config = "XDG_CONFIG_HOME=" + (home.path() / "config").string();
    std::string data = "XDG_DATA_HOME=" + (home.path() / "data").string();
    std::string state = "XDG_STATE_HOME=" + (home.path() / "state").string();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::unsetenv("LEXORA_UNDER_TEST");
        for (std::string* assignment : {&homeVariable, &config, &data, &state})
            ::putenv(assignment->data());
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::execl("./lexora", "./lexora", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    std::optional<int> early = waitFor(pid, 3s);
    EXPECT_FALSE(early) << "the program ended by itself, status " << early.value_or(0);
    if (early)
        return;
    ::kill(pid, SIGTERM);
    std::optional<int> status = waitFor(pid, 10s);
    if (!status) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(status) << "SIGTERM did not end the program";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}
