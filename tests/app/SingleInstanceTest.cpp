#include "app/SingleInstance.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
    EXPECT_EQ(linked.claim(1s, never), SingleInstance::Claim::first);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
    EXPECT_EQ(permissionsOf(dir / "link-2"), 0700u);
}

// A folder that is not the user's own (another user's, a link, a file) gives way to a spare
// beside it, the same for every start: the single-copy rule still holds, and the log says where.
TEST(SingleInstance, AFolderTakenByAnotherGivesWayToOneSpareForEveryStart)
{
    constexpr uid_t kStranger = 4242;
    const bool root = ::geteuid() == 0;
    struct Taken {
        const char* name;
        std::function<void(const std::filesystem::path&)> take;
    };
    const std::vector<Taken> cases = {
        {"another user's folder",
            [&](const std::filesystem::path& folder) {
                std::filesystem::create_directory(folder);
                ASSERT_EQ(::chown(folder.c_str(), kStranger, kStranger), 0);
            }},
        {"a link",
            [](const std::filesystem::path& folder) {
                std::filesystem::create_directory_symlink(folder.parent_path(), folder);
            }},
        {"a file", [](const std::filesystem::path& folder) { std::ofstream(folder) << "x"; }},
        {"another user's folder and its first spare",
            [&](const std::filesystem::path& folder) {
                for (const std::string& name : {folder.string(), folder.string() + "-2"}) {
                    std::filesystem::create_directory(name);
                    ASSERT_EQ(::chown(name.c_str(), kStranger, kStranger), 0);
                }
            }},
    };
    for (const Taken& taken : cases) {
        SCOPED_TRACE(taken.name);
        if (!root && std::string_view(taken.name).starts_with("another"))
            continue; // only root plays another user
        test::TempDir dir;
        const std::filesystem::path folder = dir / "lexora";
        taken.take(folder);
        SingleInstance running(folder, ":0");
        ASSERT_EQ(running.claim(1s, never), SingleInstance::Claim::first);
        std::string notes;
        for (const std::string& note : running.notes())
            notes += note + "\n";
        const std::string spare = std::string_view(taken.name).ends_with("first spare")
            ? folder.string() + "-3"
            : folder.string() + "-2";
        EXPECT_NE(notes.find("Папка запуска " + folder.string() + " не принята"), std::string::npos) << notes;
        EXPECT_NE(notes.find("Отметка о запуске — в папке " + spare + "\n"), std::string::npos) << notes;
        EXPECT_EQ(permissionsOf(spare), 0700u);

        SingleInstance second(folder, ":0");
        EXPECT_EQ(second.claim(300ms, never), SingleInstance::Claim::noAnswer);
    }
}

// Every place taken: the program runs without the check, as it did without a folder.
TEST(SingleInstance, NoSpareLeftRunsWithoutTheCheck)
{
    test::TempDir dir;
    const std::filesystem::path folder = dir / "lexora";
    std::ofstream(folder) << "x";
    for (int spare = 2; spare <= SingleInstance::kSpareFolders + 1; ++spare)
        std::ofstream(folder.string() + "-" + std::to_string(spare)) << "x";
    SingleInstance running(folder, ":0");
    EXPECT_EQ(running.claim(1s, never), SingleInstance::Claim::unavailable);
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

// However $DISPLAY names the local server, one lock stands for it.
TEST(SingleInstance, NamesTheServerADisplayReaches)
{
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string ownName = std::string(host) + ":5.0";
    const std::vector<std::pair<const char*, std::string>> cases
        = {{":0", ":0"}, {":0.1", ":0"}, {"unix:174", ":174"}, {"unix:174.0", ":174"},
            {"localhost:10.0", ":10"}, {"localhost:174", ":174"}, {"127.0.0.1:3.1", ":3"},
            {ownName.c_str(), ":5"}, {"build-host:10.0", "build-host:10"}, {"", "none"}, {nullptr, "none"}};
    const char* saved = std::getenv("DISPLAY");
    std::string kept = saved ? saved : "";
    for (const auto& [display, expected] : cases) {
        display ? ::setenv("DISPLAY", display, 1) : ::unsetenv("DISPLAY");
        EXPECT_EQ(SingleInstance::defaultDisplay(), expected) << (display ? display : "(unset)");
    }
    saved ? ::setenv("DISPLAY", kept.c_str(), 1) : ::unsetenv("DISPLAY");
}

// A runtime folder deeper than a socket address holds: the running copy still listens, says how,
// and a second start hands over to it.
TEST(SingleInstance, ARunningCopyInADeepFolderIsReached)
{
    test::TempDir dir;
    std::filesystem::path deep = dir / std::string(120, 'd') / "lexora";
    std::filesystem::create_directories(deep.parent_path());
    SingleInstance running(deep, ":0");
    ASSERT_EQ(running.claim(1s, never), SingleInstance::Claim::first);
    ASSERT_EQ(running.notes().size(), 1u);
    EXPECT_NE(running.notes()[0].find("/proc/self/fd/"), std::string::npos) << running.notes()[0];
    int asked = 0;
    running.listen([&] { ++asked; });

    SingleInstance second(deep, ":0");
    auto claim = std::async(std::launch::async, [&] { return second.claim(30s, never); });
    while (claim.wait_for(10ms) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(claim.get(), SingleInstance::Claim::handedOver);
    EXPECT_EQ(asked, 1);
    running.listen({});
}

// A copy that could make no socket says so in its lock: a second start ends at once instead of
// waiting for an answer that cannot come.
TEST(SingleInstance, ACopyWithoutASocketIsNotWaitedFor)
{
    test::TempDir dir;
    // With the folder's descriptor in front, still too long for a socket address.
    std::string display(100, 'h');
    display += ":0";
    SingleInstance running(dir.path(), display);
    ASSERT_EQ(running.claim(1s, never), SingleInstance::Claim::first);
    ASSERT_FALSE(running.notes().empty());
    EXPECT_NE(running.notes().back().find("не создан"), std::string::npos) << running.notes().back();

    SingleInstance second(dir.path(), display);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(second.claim(20s, never), SingleInstance::Claim::noAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}
