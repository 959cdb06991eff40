/*
 * Checks on real files that the helpers strip access for group and others, and that new folders
 * and files get owner-only modes. Modes are compared as octal text.
 */
#include "base/PrivateFiles.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The mode in octal, as a user reads it.
std::string octalMode(const fs::path& path)
{
    // Eight bytes are enough: permission bits need at most four octal digits, such as 7777, plus
    // the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(fs::status(path).permissions()));
    return text;
}

} // namespace

// Group and other bits go; the owner's stay as the user set them, read-only included.
TEST(PrivateFiles, OnlyGroupAndOtherBitsAreTakenAway)
{
    struct Case {
        fs::perms before;
        const char* after;
    };
    const Case cases[] = {
        {fs::perms(0755), "700"},
        {fs::perms(0644), "600"},
        {fs::perms(0700), "700"},
        {fs::perms(0555), "500"},
        {fs::perms(0500), "500"},
        {fs::perms(0444), "400"},
        {fs::perms(0400), "400"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        const fs::path folder = dir / "folder";
        const fs::path file = dir.write("file", "text");
        fs::create_directory(folder);
        fs::permissions(folder, c.before);
        fs::permissions(file, c.before);
        EXPECT_TRUE(base::makePrivateFolder(folder));
        base::makePrivateFile(file);
        EXPECT_EQ(octalMode(folder), c.after);
        EXPECT_EQ(octalMode(file), c.after);
        // Creating over an existing file must not reset its mode to 600: a file that began as 444
        // stays 400.
        base::createPrivateFile(file);
        EXPECT_EQ(octalMode(file), c.after) << "an existing file";
        fs::remove(folder);
        fs::remove(file);
    }
}

TEST(PrivateFiles, WhatIsMadeHereIsTheUsersAlone)
{
    test::TempDir dir;
    // With a umask of 0 the system masks nothing, so the modes below must come from the helpers.
    // The umask belongs to the whole process and is put back straight after.
    const mode_t umask = ::umask(0);
    EXPECT_TRUE(base::makePrivateFolder(dir / "a" / "b"));
    base::createPrivateFile(dir / "a" / "b" / "file");
    ::umask(umask);
    EXPECT_EQ(octalMode(dir / "a"), "700");
    EXPECT_EQ(octalMode(dir / "a" / "b"), "700");
    EXPECT_EQ(octalMode(dir / "a" / "b" / "file"), "600");
    // A missing path is tolerated and is not created by the call.
    base::makePrivateFile(dir / "missing");
    EXPECT_FALSE(fs::exists(dir / "missing"));
}
