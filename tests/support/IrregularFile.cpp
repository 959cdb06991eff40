/*
 * Makes the things other than regular files that tests put where a file is expected, and frees a
 * reader stuck on a pipe.
 */
#include "tests/support/IrregularFile.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace test {

namespace {

// A socket's name stays in the folder after the socket is closed; no open() of it succeeds.
bool makeSocket(const std::filesystem::path& file)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name needs room for its terminating zero; a longer path is refused, not cut short.
    if (file.native().size() >= sizeof address.sun_path)
        return false;
    file.native().copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

const std::vector<IrregularFile>& irregularFiles()
{
    static const std::vector<IrregularFile> kinds = {
        {"a pipe", [](const std::filesystem::path& file) { return ::mkfifo(file.c_str(), 0600) == 0; }},
        {"a folder",
            [](const std::filesystem::path& file) { return std::filesystem::create_directory(file); }},
        {"a socket", makeSocket},
    };
    return kinds;
}

// Opening the write end releases a waiting reader, and closing it gives that reader end of file.
// Without a reader, O_NONBLOCK makes the open fail at once instead of waiting in turn.
void unblockPipe(const std::filesystem::path& file) { ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK)); }

} // namespace test
