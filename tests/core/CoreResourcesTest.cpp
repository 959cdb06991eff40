/*
 * Checks how the core resource bundle is located and read. The tests follow the path from the list
 * of candidate folders, through the search that takes the first existing folder, to the shared
 * bundle and file lookup inside it. Temporary folders stand in for real bundles, while the shared
 * bundle is compared with the folder given by LEXORA_TEST_RESOURCE_DIR.
 */
#include "core/CoreResources.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using lexora::ResourceBundle;

TEST(CoreResources, FirstExistingCandidateWins)
{
    test::TempDir dir;
    fs::create_directories(dir / "second");
    fs::create_directories(dir / "third");
    // "first" is not created, so the search must skip it; "third" exists too, so only the order
    // makes "second" win.
    auto found = lexora::findResourceBundle({dir / "first", dir / "second", dir / "third"});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path(), dir / "second");

    EXPECT_FALSE(lexora::findResourceBundle({dir / "missing"}));
    // A plain file of that name is no bundle.
    dir.write("file.bundle", "x");
    EXPECT_FALSE(lexora::findResourceBundle({dir / "file.bundle"}));
}

TEST(CoreResources, CandidatesStartWithTheVariableThenBesideTheExecutable)
{
    const char* old = std::getenv("LEXORA_RESOURCE_DIR");
    // Copied before setenv, which may invalidate the pointer from getenv.
    std::string saved = old ? old : "";
    setenv("LEXORA_RESOURCE_DIR", "/somewhere/bundle", 1);
    auto candidates = lexora::coreResourceCandidates();
    unsetenv("LEXORA_RESOURCE_DIR");
    auto withoutVariable = lexora::coreResourceCandidates();
    // Restored before the ASSERT below, which would leave the test at once on failure.
    if (old)
        setenv("LEXORA_RESOURCE_DIR", saved.c_str(), 1);
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], fs::path("/somewhere/bundle"));
    // On Linux this link names the running binary. For /opt/x/bin/tests, exeDir is /opt/x/bin and
    // the last candidate lies under /opt/x/share/lexora.
    fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(candidates[1], exeDir / "LexoraCore_LexoraCore.bundle");
    EXPECT_EQ(candidates[2], exeDir.parent_path() / "share/lexora/LexoraCore_LexoraCore.bundle");

    EXPECT_EQ(withoutVariable.size(), 2u);
}

TEST(CoreResources, SharedBundleIsTheBuildCopyAndTheSameForEveryThread)
{
    // Each thread writes its own slot and the joins come before the reads, so the array needs no
    // lock.
    const ResourceBundle* seen[2] = {};
    std::thread a([&] { seen[0] = &lexora::coreResources(); });
    std::thread b([&] { seen[1] = &lexora::coreResources(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    // Both sides are made canonical so that symlinks or ".." in either path do not matter.
    EXPECT_EQ(fs::canonical(seen[0]->path()), fs::canonical(LEXORA_TEST_RESOURCE_DIR));
}

TEST(CoreResources, ResourceLookupByNameAndExtension)
{
    test::TempDir dir;
    dir.write("layout-ru.bin", "x");
    fs::create_directories(dir / "emoji.json");
    ResourceBundle bundle(dir.path());
    EXPECT_EQ(bundle.url("layout-ru", "bin"), dir / "layout-ru.bin");
    EXPECT_FALSE(bundle.url("layout-xx", "bin"));
    EXPECT_FALSE(bundle.url("emoji", "json")); // a folder, not a file
}

TEST(CoreResourcesDeathTest, MissingBundleEndsTheProcess)
{
    test::TempDir dir;
    // The statement runs in a child process, and the text is matched against what that child
    // writes to stderr.
    EXPECT_DEATH(lexora::requireResourceBundle({dir / "nothing"}),
                 "unable to find bundle named LexoraCore_LexoraCore");
}
