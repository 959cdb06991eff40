#include "app/SingleInstance.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using lexora::SingleInstance;
using namespace std::chrono_literals;

namespace {

unsigned permissionsOf(const std::filesystem::path& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

const auto never = [] { return false; };

} // namespace

// The lock lives only in a folder that is the user's own: one left open to others is closed, a
// link (which another user could have planted in a shared /tmp) is not followed.
TEST(SingleInstance, TakesTheLockOnlyInAFolderOfItsOwn)
{
    test::TempDir dir;
    std::filesystem::create_directory(dir / "open");
    std::filesystem::permissions(dir / "open", std::filesystem::perms(0755));
    SingleInstance open(dir / "open", ":0");
    EXPECT_EQ(open.claim(1s, never), SingleInstance::Claim::first);
    EXPECT_EQ(permissionsOf(dir / "open"), 0700u);

    std::filesystem::create_directory(dir / "elsewhere");
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "link");
    SingleInstance linked(dir / "link", ":0");
    EXPECT_EQ(linked.claim(1s, never), SingleInstance::Claim::unavailable);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
}

// A copy that holds the lock but never answers (hung) does not let a second copy start; a copy
// on another display is another copy.
TEST(SingleInstance, ALockHeldWithoutAnAnswerKeepsASecondCopyOut)
{
    test::TempDir dir;
    SingleInstance running(dir.path(), ":0");
    ASSERT_EQ(running.claim(1s, never), SingleInstance::Claim::first);

    SingleInstance second(dir.path(), ":0");
    EXPECT_EQ(second.claim(300ms, never), SingleInstance::Claim::noAnswer);
    SingleInstance cancelled(dir.path(), ":0");
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(cancelled.claim(60s, [] { return true; }), SingleInstance::Claim::noAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "a cancelled wait went on";

    SingleInstance otherDisplay(dir.path(), ":1");
    EXPECT_EQ(otherDisplay.claim(1s, never), SingleInstance::Claim::first);
}

TEST(SingleInstance, NamesTheDisplayWithoutItsScreen)
{
    const std::vector<std::pair<const char*, std::string>> cases
        = {{":0", ":0"}, {":0.1", ":0"}, {"localhost:10.0", "localhost:10"}, {"", "none"}, {nullptr, "none"}};
    const char* saved = std::getenv("DISPLAY");
    std::string kept = saved ? saved : "";
    for (const auto& [display, expected] : cases) {
        display ? ::setenv("DISPLAY", display, 1) : ::unsetenv("DISPLAY");
        EXPECT_EQ(SingleInstance::defaultDisplay(), expected) << (display ? display : "(unset)");
    }
    saved ? ::setenv("DISPLAY", kept.c_str(), 1) : ::unsetenv("DISPLAY");
}
