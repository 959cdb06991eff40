#include "platform/process/CurrentExecutable.h"

#include "platform/process/ProcessLauncher.h"
#include "tests/support/TempDir.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

TEST(CurrentExecutable, NamesThisProgram)
{
    EXPECT_EQ(platform::currentExecutable().filename(), "platform_tests");
}

// An update renames a new file over the running program; starting "it" again must start the
// new file, not a path with the kernel's mark that names nothing.
TEST(CurrentExecutable, ProgramReplacedWhileRunningIsNamedByItsPath)
{
    test::TempDir dir;
    fs::path program = dir / "program";
    fs::copy_file("/bin/sleep", program);
    fs::copy_file("/bin/sleep", dir / "update");
    platform::SpawnLauncher launcher;
    int pid = launcher.launchDetached(program.string(), {"30"});
    fs::rename(dir / "update", program);

    std::error_code ec;
    fs::path link = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_FALSE(ec);
    EXPECT_EQ(link, program.string() + " (deleted)");
    EXPECT_EQ(platform::executableFromProcLink(link), program);
}

TEST(CurrentExecutable, OnlyTheKernelsMarkOfAMissingFileIsDropped)
{
    test::TempDir dir;
    fs::path named = dir.write("odd (deleted)", "");
    struct Case {
        fs::path link;
        fs::path executable;
    };
    const Case cases[] = {
        {"/usr/bin/lexora", "/usr/bin/lexora"},
        {dir / "gone (deleted)", dir / "gone"},
        {named, named}, // a file that really has that name
        {dir / "gone (deleted) (deleted)", dir / "gone (deleted)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::executableFromProcLink(c.link), c.executable) << c.link;
}
