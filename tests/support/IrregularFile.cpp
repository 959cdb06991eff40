#include "tests/support/IrregularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

const std::vector<IrregularFile>& irregularFiles()
{
    static const std::vector<IrregularFile> kinds = {
        {"a pipe", [](const std::filesystem::path& file) { return ::mkfifo(file.c_str(), 0600) == 0; }},
        {"a folder",
            [](const std::filesystem::path& file) { return std::filesystem::create_directory(file); }},
    };
    return kinds;
}

void unblockPipe(const std::filesystem::path& file) { ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK)); }

} // namespace test
