#include "base/FileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

FileRead readRegularFile(const std::filesystem::path& file, std::uintmax_t lastBytes)
{
    FileRead result;
    // Without O_NONBLOCK a pipe in the file's place would hold the open until a writer came.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return result;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.outcome = FileRead::Outcome::notRegular;
        return result;
    }
    const auto size = std::uintmax_t(info.st_size);
    if (size > lastBytes) {
        result.from = size - lastBytes;
        if (::lseek(fd, off_t(result.from), SEEK_SET) != off_t(result.from)) {
            ::close(fd);
            result.outcome = FileRead::Outcome::failed;
            return result;
        }
    }
    result.outcome = FileRead::Outcome::read;
    char buffer[65536];
    for (ssize_t count = 0; (count = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.outcome = FileRead::Outcome::failed;
            result.text.clear();
            break;
        }
        result.text.append(buffer, size_t(count));
    }
    ::close(fd);
    return result;
}

} // namespace base
