#include "kit/diagnostics/Log.h"
#include "platform/login/LoginItem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChildFlag = "LEXORA_TEST_ENVIRONMENT_CHILD";
constexpr const char* kThisTest
    = "--gtest_filter=TestEnvironment.ATestProcessLeavesNothingInTheTemporaryFolder";

// Runs this test executable again with `extra` added to its environment; its exit status.
int runSelf(const std::vector<std::string>& extra)
{
    std::vector<std::string> variables(extra);
    for (char** entry = environ; *entry; ++entry)
        variables.emplace_back(*entry);
    std::vector<char*> environment;
    for (auto& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string executable = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = kThisTest;
    char* arguments[] = {executable.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int failed = posix_spawn(&child, executable.c_str(), &quiet, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (failed)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Test processes run in parallel by the hundred: none may leave its log folder or its autostart
// folder in the system's temporary folder.
TEST(TestEnvironment, ATestProcessLeavesNothingInTheTemporaryFolder)
{
    if (std::getenv(kChildFlag)) {
        orvane::Log::info("a line in the test log");
        orvane::Log::flush();
        platform::loginItem().registerItem();
        EXPECT_TRUE(std::filesystem::exists(orvane::Log::fileURL()));
        return;
    }
    test::TempDir temp;
    // Earlier entries win: glibc's getenv takes the first match.
    std::string childFlag = kChildFlag;
    childFlag += "=1";
    std::string folder = "TMPDIR=";
    folder += temp.path().string();
    ASSERT_EQ(runSelf({childFlag, folder}), 0);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}
