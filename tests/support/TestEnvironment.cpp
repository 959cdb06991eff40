#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace test {

void prepareTestProcess()
{
    setenv("LEXORA_UNDER_TEST", "1", 1);
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && chdir(executable.parent_path().c_str()) != 0)
        std::abort();
}

} // namespace test
