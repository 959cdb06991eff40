/*
 * Installs a packed 0.2.0 over an unpacked 0.1.0 in temporary folders and reads the VERSION files
 * to see which version ended up where. Both ways of swapping are covered, with and without an
 * exchange of the two folders. To test interruption, a child process runs the installer and kills
 * itself after a chosen step; the parent then calls recover as the next start of the program
 * would. The remaining tests cover the size cap and a start from the kept old copy.
 */
#include "kit/updates/UpdateInstaller.h"

#include "kit/updates/UpdateError.h"
#include "tests/kit/updates/UpdateFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orvane::UpdateInstaller::Step;

// Installation and packing use separate temporary folders, so whatever appears beside root during
// a test was put there by the installer.
class UpdateInstallerTest : public ::testing::Test {
protected:
    UpdateInstallerTest()
    {
        root = test::makeRelease(dir, "Lexora", "0.1.0");
        test::makeRelease(build, "Lexora-0.2.0-Linux", "0.2.0");
        archive = build.write("a.tar.gz", test::packRelease(build, "Lexora-0.2.0-Linux"));
    }

    // The installer's working names beside the installation: the folder it unpacks into and the
    // unpacked tar. Neither may outlast an install, a refusal or a recovery.
    bool leftovers() const
    {
        return fs::exists(dir / ".Lexora.update") || fs::exists(dir / ".Lexora.update.tar");
    }

    test::TempDir dir;
    test::TempDir build;
    fs::path root;
    fs::path archive;
};

TEST_F(UpdateInstallerTest, KilledAtAnyStepLeavesAProgramToStart)
{
    struct Case {
        bool exchange;
        Step killedAfter;
        const char* version; // what the user runs after the next start
    };
    // Before the swap a recovery must end with 0.1.0, after it with 0.2.0. Between the two lies
    // movedAside, which only the path without exchange has: the old folder has left its place, and
    // recovery has to bring it back.
    const Case cases[] = {
        {true, Step::unpacked, "0.1.0"},
        {true, Step::swapped, "0.2.0"},
        {true, Step::keptOld, "0.2.0"},
        {false, Step::unpacked, "0.1.0"},
        {false, Step::movedAside, "0.1.0"},
        {false, Step::swapped, "0.2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "exchange " << c.exchange << ", step " << int(c.killedAfter));
        // Each row starts from a fresh 0.1.0 with no kept copy, as the row before may have left
        // 0.2.0 and Lexora.old.
        fs::remove_all(root);
        fs::remove_all(dir / "Lexora.old");
        test::makeRelease(dir, "Lexora", "0.1.0");

        // The kill needs a process of its own, or it would end the test program. Both processes
        // see the same files, so the parent finds the disk just as the child left it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            orvane::UpdateInstaller::Options options;
            options.exchange = c.exchange;
            // SIGKILL cannot be caught, so no destructor or handler tidies up after the step, as
            // in a real kill or power cut.
            options.afterStep = [&](Step step) {
                if (step == c.killedAfter)
                    ::raise(SIGKILL);
            };
            // Exceptions are swallowed and the child leaves through _exit, so it never goes on to
            // run the parent's remaining tests or the destructors that remove the shared temporary
            // folders.
            try {
                orvane::UpdateInstaller::install(archive, root, "lexora", options);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that missed its step or failed earlier exits normally and is caught here, so the
        // checks below cannot pass without a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed at the step";
        if (c.exchange) {
            EXPECT_TRUE(fs::exists(root / "bin/lexora")) << "the exchange never leaves the folder empty";
        }

        // The user starts whatever copy is still there; it puts the installation right.
        const fs::path started = fs::exists(root) ? root / "bin/lexora" : dir / "Lexora.old/bin/lexora";
        orvane::UpdateInstaller::recover(started);
        EXPECT_TRUE(fs::exists(root / "bin/lexora"));
        EXPECT_EQ(dir.read("Lexora/bin/Lexora.bundle/VERSION"), c.version);
        EXPECT_FALSE(leftovers());
    }
}

TEST_F(UpdateInstallerTest, SwapKeepsTheOldVersionBeside)
{
    for (bool exchange : {true, false}) {
        SCOPED_TRACE(exchange);
        fs::remove_all(root);
        fs::remove_all(dir / "Lexora.old");
        test::makeRelease(dir, "Lexora", "0.1.0");
        orvane::UpdateInstaller::Options options;
        options.exchange = exchange;
        EXPECT_EQ(orvane::UpdateInstaller::install(archive, root, "lexora", options), root / "bin/lexora");
        EXPECT_EQ(dir.read("Lexora/bin/Lexora.bundle/VERSION"), "0.2.0");
        EXPECT_EQ(dir.read("Lexora.old/bin/Lexora.bundle/VERSION"), "0.1.0");
        EXPECT_FALSE(leftovers());
    }
}

// A megabyte of zeros packs to under 64 KiB, well below the 256 KiB cap. Only counting bytes as
// they are unpacked can refuse it, and the refusal must leave the old version in place.
TEST_F(UpdateInstallerTest, UnpackingStopsAtTheSizeCap)
{
    test::makeRelease(build, "Lexora-0.3.0-Linux", "0.3.0");
    build.write("Lexora-0.3.0-Linux/share/padding", std::string(1024 * 1024, '\0'));
    const auto bomb = build.write("b.tar.gz", test::packRelease(build, "Lexora-0.3.0-Linux"));
    ASSERT_LT(fs::file_size(bomb), 64u * 1024) << "zeros pack small";
    orvane::UpdateInstaller::Options options;
    options.maxUnpackedBytes = 256 * 1024;
    try {
        orvane::UpdateInstaller::install(bomb, root, "lexora", options);
        FAIL() << "unpacked past the cap";
    } catch (const orvane::UpdateError& error) {
        EXPECT_STREQ(error.what(), "обновление после распаковки слишком велико");
    }
    EXPECT_EQ(dir.read("Lexora/bin/Lexora.bundle/VERSION"), "0.1.0");
    EXPECT_FALSE(leftovers());
}

TEST_F(UpdateInstallerTest, StartFromTheKeptOldCopyLeavesAWholeInstallationAlone)
{
    orvane::UpdateInstaller::install(archive, root, "lexora");
    // False means nothing was repaired: a whole installation exists, so starting the old copy must
    // not roll it back.
    EXPECT_FALSE(orvane::UpdateInstaller::recover(dir / "Lexora.old/bin/lexora"));
    EXPECT_EQ(dir.read("Lexora/bin/Lexora.bundle/VERSION"), "0.2.0");
    EXPECT_EQ(dir.read("Lexora.old/bin/Lexora.bundle/VERSION"), "0.1.0");
}

} // namespace
