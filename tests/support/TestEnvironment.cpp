#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace test {

namespace {

std::string& privateTemporaryFolder()
{
    static std::string folder;
    return folder;
}

pid_t& folderOwner()
{
    static pid_t owner = 0;
    return owner;
}

// Whatever the process puts into the temporary folder (its log folder, its autostart folder,
// folders of tests that died half-way) goes into a folder of its own, removed at exit. A child
// forked without exec inherits the exit handler but not the folder.
void usePrivateTemporaryFolder()
{
    std::error_code error;
    auto parent = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    std::string pattern = (parent / "lexora-test-process-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return;
    privateTemporaryFolder() = pattern;
    folderOwner() = getpid();
    setenv("TMPDIR", pattern.c_str(), 1);
    std::atexit([] {
        if (getpid() != folderOwner())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(privateTemporaryFolder(), ignored);
    });
}

} // namespace

void prepareTestProcess()
{
    setenv("LEXORA_UNDER_TEST", "1", 1);
    usePrivateTemporaryFolder();
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && chdir(executable.parent_path().c_str()) != 0)
        std::abort();
}

} // namespace test
