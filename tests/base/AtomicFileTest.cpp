/*
 * Checks, in a temporary folder for each test, that an atomic write creates missing folders,
 * replaces content in place of the old, follows a symlink to its target, keeps an existing file's
 * permissions and reports failure by throwing.
 */
#include "base/AtomicFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(AtomicFile, ReplacesTheContentAndLeavesNoTemporaryFile)
{
    test::TempDir dir;
    base::writeFileAtomically(dir / "sub/file.json", "one");
    base::writeFileAtomically(dir / "sub/file.json", "two");
    EXPECT_EQ(dir.read("sub/file.json"), "two");
    // Only file.json may remain: a leftover temporary file would make the count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), fs::directory_iterator()), 1);
    // A newly created file ends up as 0644, readable by everyone and writable by its owner.
    EXPECT_EQ(fs::status(dir / "sub/file.json").permissions(),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// Dotfile managers link a program's settings file into place: writing must not cut the link.
TEST(AtomicFile, SymlinkedFileIsReplacedWhereItLivesAndStaysLinked)
{
    test::TempDir dir;
    fs::path target = dir.write("dotfiles/defaults.json", "old");
    fs::create_directories(dir / "config");
    fs::create_symlink(target, dir / "config/defaults.json");

    base::writeFileAtomically(dir / "config/defaults.json", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "config/defaults.json"));
    EXPECT_EQ(dir.read("dotfiles/defaults.json"), "new");
    EXPECT_EQ(dir.read("config/defaults.json"), "new");
}

TEST(AtomicFile, ReplacementKeepsThePermissionsOfTheFile)
{
    test::TempDir dir;
    fs::path file = dir.write("private.json", "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    base::writeFileAtomically(file, "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(AtomicFile, UnwritableFolderIsAFailure)
{
    test::TempDir dir;
    // A regular file cannot be a parent folder, so the write fails even for root, whom permission
    // bits would not stop.
    dir.write("taken", "a file where the folder should be");
    EXPECT_THROW(base::writeFileAtomically(dir / "taken/file.json", "x"), base::FileWriteError);
}
