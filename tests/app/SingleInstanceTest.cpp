#include "app/SingleInstance.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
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

// The secret name the program keeps in `keep`, "" without one.
std::string privateName(const std::filesystem::path& keep)
{
    std::ifstream file(keep / SingleInstance::kPrivateNameFile);
    std::string name;
    std::getline(file, name);
    return name;
}

} // namespace

// The lock lives only in a folder that is the user's own: one left open to others is closed, a
// link (which another user could have planted in a shared /tmp) is not followed.
TEST(SingleInstance, TakesTheLockOnlyInAFolderOfItsOwn)
{
    test::TempDir dir;
    std::filesystem::create_directory(dir / "open");
    std::filesystem::permissions(dir / "open", std::filesystem::perms(0755));
    SingleInstance open(dir / "open", ":0", dir / "state");
    EXPECT_EQ(open.claim(1s, never), SingleInstance::Claim::first);
    EXPECT_EQ(permissionsOf(dir / "open"), 0700u);

    std::filesystem::create_directory(dir / "elsewhere");
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "link");
    SingleInstance linked(dir / "link", ":0", dir / "state");
    EXPECT_EQ(linked.claim(1s, never), SingleInstance::Claim::first);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
    EXPECT_EQ(permissionsOf(dir / ("link-" + privateName(dir / "state"))), 0700u);
}

// A folder that is not the user's own (another user's, a link, a file), with every name beside it
// that a rule could give, gives way to one whose name only this user knows, the same for every
// start: the single-copy rule still holds, and the log says why.
TEST(SingleInstance, AFolderTakenByAnotherGivesWayToAPrivateOneForEveryStart)
{
    constexpr uid_t kStranger = 4242;
    const bool root = ::geteuid() == 0;
    auto strangers = [](const std::filesystem::path& folder) {
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), kStranger, kStranger), 0);
    };
    struct Taken {
        const char* name;
        std::function<void(const std::filesystem::path&)> take;
    };
    const std::vector<Taken> cases = {
        {"another user's folder", strangers},
        {"a link",
            [](const std::filesystem::path& folder) {
                std::filesystem::create_directory_symlink(folder.parent_path(), folder);
            }},
        {"a file", [](const std::filesystem::path& folder) { std::ofstream(folder) << "x"; }},
        {"another user's folder and the next names",
            [&](const std::filesystem::path& folder) {
                strangers(folder);
                for (int next = 2; next <= 9; ++next)
                    strangers(folder.string() + "-" + std::to_string(next));
            }},
    };
    for (const Taken& taken : cases) {
        SCOPED_TRACE(taken.name);
        if (!root && std::string_view(taken.name).starts_with("another"))
            continue; // only root plays another user
        test::TempDir dir;
        const std::filesystem::path folder = dir / "lexora";
        taken.take(folder);
        SingleInstance running(folder, ":0", dir / "state");
        ASSERT_EQ(running.claim(1s, never), SingleInstance::Claim::first);
        std::string notes;
        for (const std::string& note : running.notes())
            notes += note + "\n";
        EXPECT_NE(notes.find("Папка запуска " + folder.string() + " не принята"), std::string::npos) << notes;
        EXPECT_NE(notes.find("имя которой другим пользователям не угадать"), std::string::npos) << notes;
        const std::string secret = privateName(dir / "state");
        EXPECT_EQ(secret.size(), 32u);
        EXPECT_EQ(permissionsOf(folder.string() + "-" + secret), 0700u);
        EXPECT_EQ(permissionsOf(dir / "state" / SingleInstance::kPrivateNameFile), 0600u);

        SingleInstance second(folder, ":0", dir / "state");
        EXPECT_EQ(second.claim(300ms, never), SingleInstance::Claim::noAnswer);
    }
}

// Starts at the same moment, none of which finds the private name yet, all meet in one folder.
TEST(SingleInstance, StartsAtOnceBesideATakenFolderMeetInOne)
{
    test::TempDir dir;
    std::ofstream(dir / "lexora") << "x";
    constexpr int kStarts = 8;
    std::vector<std::unique_ptr<SingleInstance>> starts;
    for (int i = 0; i < kStarts; ++i)
        starts.push_back(std::make_unique<SingleInstance>(dir / "lexora", ":0", dir / "state"));
    std::vector<std::future<SingleInstance::Claim>> claims;
    for (auto& start : starts)
        claims.push_back(std::async(std::launch::async, [&start] { return start->claim(300ms, never); }));
    int first = 0;
    for (auto& claim : claims)
        first += claim.get() == SingleInstance::Claim::first;
    EXPECT_EQ(first, 1);
}

// No folder of the user's own can be had: the program runs without the check, and says why.
TEST(SingleInstance, NoPrivateFolderRunsWithoutTheCheck)
{
    test::TempDir dir;
    const std::filesystem::path folder = dir / "lexora";
    std::ofstream(folder) << "x";
    std::ofstream(dir / "state") << "not a folder";
    SingleInstance running(folder, ":0", dir / "state");
    EXPECT_EQ(running.claim(1s, never), SingleInstance::Claim::unavailable);
    ASSERT_FALSE(running.notes().empty());
    EXPECT_EQ(running.notes().back(),
        "Личная папка для отметки о запуске недоступна: второй запуск программы не будет замечен");
}

// A copy that holds the lock but never answers (hung) does not let a second copy start; a copy
// on another display is another copy.
TEST(SingleInstance, ALockHeldWithoutAnAnswerKeepsASecondCopyOut)
{
    test::TempDir dir;
    SingleInstance running(dir.path(), ":0", dir / "state");
    ASSERT_EQ(running.claim(1s, never), SingleInstance::Claim::first);

    SingleInstance second(dir.path(), ":0", dir / "state");
    EXPECT_EQ(second.claim(300ms, never), SingleInstance::Claim::noAnswer);
    SingleInstance cancelled(dir.path(), ":0", dir / "state");
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(cancelled.claim(60s, [] { return true; }), SingleInstance::Claim::noAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "a cancelled wait went on";

    SingleInstance otherDisplay(dir.path(), ":1", dir / "state");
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
    SingleInstance running(deep, ":0", dir / "state");
    ASSERT_EQ(running.claim(1s, never), SingleInstance::Claim::first);
    ASSERT_EQ(running.notes().size(), 1u);
    EXPECT_NE(running.notes()[0].find("/proc/self/fd/"), std::string::npos) << running.notes()[0];
    int asked = 0;
    running.listen([&] { ++asked; });

    SingleInstance second(deep, ":0", dir / "state");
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
    SingleInstance running(dir.path(), display, dir / "state");
    ASSERT_EQ(running.claim(1s, never), SingleInstance::Claim::first);
    ASSERT_FALSE(running.notes().empty());
    EXPECT_NE(running.notes().back().find("не создан"), std::string::npos) << running.notes().back();

    SingleInstance second(dir.path(), display, dir / "state");
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(second.claim(20s, never), SingleInstance::Claim::noAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}
