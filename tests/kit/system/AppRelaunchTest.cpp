/*
 * Covers restarting a program from inside itself. With a recording launcher the tests check the
 * exact command and that quitting follows only a successful start. With forked children they check
 * how the new instance reads the old process id and how long it waits for that process. The last
 * test runs the waiter script under a real shell. A child that has ended still counts as existing
 * until it is reaped, so the tests reap theirs at chosen moments.
 */
#include "kit/system/AppRelaunch.h"

#include "platform/process/ProcessLauncher.h"
#include "platform/process/sim/RecordingLauncher.h"
#include "tests/kit/system/SystemFixture.h"

#include <csignal>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
namespace AppRelaunch = orvane::AppRelaunch;

namespace {
using AppRelaunchTest = test::SystemTest;
using Args = std::vector<std::string>;
} // namespace

TEST_F(AppRelaunchTest, StartsTheWaiterWithPathAndProcessAsPositionalArgumentsThenQuits)
{
    platform::sim::RecordingLauncher launcher;
    bool quit = false;
    AppRelaunch::relaunch(launcher, "/opt/it's \"odd\"/$(rm -rf ~)/lexora", [&] { quit = true; });
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].executable, "/bin/sh");
    // With sh -c, the first argument after the script becomes $0 and the next $1. The path
    // therefore travels as data in "$0", and its quotes and $( ) are not parsed as shell code.
    EXPECT_EQ(launcher.launches[0].arguments,
        (Args{"-c", "while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; exec \"$0\"",
            "/opt/it's \"odd\"/$(rm -rf ~)/lexora", std::to_string(getpid())}));
    EXPECT_TRUE(quit);
}

TEST_F(AppRelaunchTest, WaiterThatCannotStartLogsAndKeepsRunning)
{
    platform::sim::RecordingLauncher launcher;
    launcher.failure = ENOENT;
    bool quit = false;
    AppRelaunch::relaunch(launcher, "/usr/bin/lexora", [&] { quit = true; });
    // Quitting here would leave no instance running, so the quit callback must not be called when
    // the launch fails.
    EXPECT_FALSE(quit);
    auto messages = logMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Перезапуск не удался: ", 0), 0u) << messages[0];
}

TEST_F(AppRelaunchTest, SandboxedProcessStartsTheNewInstanceWithTheOldId)
{
    setenv("APP_SANDBOX_CONTAINER_ID", "x", 1);
    platform::sim::RecordingLauncher launcher;
    bool quit = false;
    AppRelaunch::relaunch(launcher, "/usr/bin/lexora", [&] { quit = true; });
    // Cleared before the assertions, because a failing ASSERT returns early and would leave the
    // variable set for later tests.
    unsetenv("APP_SANDBOX_CONTAINER_ID");
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].executable, "/usr/bin/lexora");
    EXPECT_EQ(launcher.launches[0].arguments, (Args{"--relaunched-from", std::to_string(getpid())}));
    EXPECT_TRUE(quit);
}

TEST(AppRelaunch, RelaunchedFromReadsOnlyAPlainDecimalId)
{
    struct Case {
        Args arguments;
        std::optional<int32_t> pid;
    };
    // 2147483648 is one above the int32_t maximum and is refused, while 2147483647 passes. A
    // single leading sign is accepted, even a minus, so a parsed id may still be useless to the
    // wait. With the flag given twice, the first value, 42, wins.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"lexora"}, std::nullopt},
        {{"--relaunched-from"}, std::nullopt},
        {{"--relaunched-from", ""}, std::nullopt},
        {{"--relaunched-from", "abc"}, std::nullopt},
        {{"--relaunched-from", "12x"}, std::nullopt},
        {{"--relaunched-from", " 12"}, std::nullopt},
        {{"--relaunched-from", "2147483648"}, std::nullopt},
        {{"--relaunched-from", "+-5"}, std::nullopt},
        {{"--relaunched-from", "+"}, std::nullopt},
        {{"--relaunched-from", "+123"}, 123},
        {{"--relaunched-from", "-7"}, -7},
        {{"--relaunched-from", "2147483647"}, 2147483647},
        {{"a", "--relaunched-from", "42", "--relaunched-from", "43"}, 42},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments)
            shown += "[" + argument + "]";
        EXPECT_EQ(AppRelaunch::relaunchedFrom(c.arguments), c.pid) << shown;
    }
}

TEST(AppRelaunch, WaitReturnsAtOnceWithoutALivePreviousInstance)
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Reaping frees the id, so the last case below names a process that no longer exists.
    waitpid(child, nullptr, 0);
    // To kill(), 0 means the caller's process group and -1 every process it may signal, so a bare
    // existence probe would succeed for both and use up the 30 s.
    for (Args arguments : {Args{}, Args{"--relaunched-from", "abc"}, Args{"--relaunched-from", "0"},
             Args{"--relaunched-from", "-1"}, Args{"--relaunched-from", std::to_string(child)}}) {
        auto start = std::chrono::steady_clock::now();
        AppRelaunch::waitForPreviousInstance(arguments, 30s);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << arguments.size();
    }
}

TEST(AppRelaunch, WaitEndsWhenThePreviousInstanceEndsOrAtTheDeadline)
{
    pid_t child = fork();
    if (child == 0) {
        usleep(300'000);
        _exit(0);
    }
    // Reap the child as soon as it ends, as its parent would.
    std::thread reaper([child] { waitpid(child, nullptr, 0); });
    // The child sleeps 300 ms, but this clock starts after the fork, so the lower bound below
    // leaves 50 ms of slack.
    auto start = std::chrono::steady_clock::now();
    AppRelaunch::waitForPreviousInstance({"--relaunched-from", std::to_string(child)}, 30s);
    auto waited = std::chrono::steady_clock::now() - start;
    reaper.join();
    // Bounds far from the deadlines, so a loaded machine cannot break them.
    EXPECT_GE(waited, 250ms);
    EXPECT_LT(waited, 15s);

    start = std::chrono::steady_clock::now();
    // The test's own process cannot end during the call, so only the 300 ms deadline can finish
    // this wait.
    AppRelaunch::waitForPreviousInstance({"--relaunched-from", std::to_string(getpid())}, 300ms);
    waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 15s);
}

// The real waiter under the real shell: it starts the program once the old process is gone,
// and a path full of shell syntax stays one path.
TEST(AppRelaunch, WaiterStartsTheProgramAfterTheOldProcessEnds)
{
    test::TempDir dir;
    auto marker = dir / "started";
    // The program writes its own $0 to the marker, which proves both that it ran and which path it
    // was given.
    auto program
        = dir.write("it's a $(program) `x`.sh", "#!/bin/sh\necho \"$0\" > '" + marker.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    // The old instance runs until the test ends it.
    pid_t old = fork();
    if (old == 0) {
        pause();
        _exit(0);
    }
    platform::SpawnLauncher launcher;
    int waiter = launcher.launchDetached(
        "/bin/sh", {"-c", AppRelaunch::kWaiterScript, program.string(), std::to_string(old)});
    // Each pause between its checks is a child "sleep": two of them, and the waiter has found the
    // old process alive twice without starting the program.
    std::string task = "/proc/" + std::to_string(waiter) + "/task/" + std::to_string(waiter);
    // A set, because one sleep of 0.1 s is seen by many 5 ms polls and must count once.
    std::set<std::string> pauses;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (pauses.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::ifstream children(task + "/children");
        for (std::string child; children >> child;) {
            std::ifstream name("/proc/" + child + "/comm");
            if (std::string comm; name >> comm && comm == "sleep")
                pauses.insert(child);
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(pauses.size(), 2u) << "the waiter did not wait for the old process";
    EXPECT_FALSE(std::filesystem::exists(marker)) << "started before the old process ended";
    kill(old, SIGTERM);
    // Must come before the wait for the waiter: as a zombie the old process would still answer
    // kill -0, and the waiter would loop on.
    waitpid(old, nullptr, 0);
    // exec keeps the process id, so this wait covers the started program too, and the marker is
    // complete afterwards.
    waitpid(waiter, nullptr, 0);
    ASSERT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(dir.read("started"), program.string() + "\n");
}
