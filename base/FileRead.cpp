#include "base/FileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

enum class Part { whole, tail };

FileRead readPart(const std::filesystem::path& file, Part part, std::uintmax_t limit)
{
    FileRead result;
    // Without O_NONBLOCK a pipe in the file's place would hold the open until a writer came.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A socket cannot be opened at all; it is still something in the file's place.
        struct stat info { };
        if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            result.outcome = FileRead::Outcome::notRegular;
        return result;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.outcome = FileRead::Outcome::notRegular;
        return result;
    }
    const auto size = std::uintmax_t(info.st_size);
    if (part == Part::whole && size > limit) {
        ::close(fd);
        result.outcome = FileRead::Outcome::tooLarge;
        return result;
    }
    if (part == Part::tail && size > limit) {
        result.from = size - limit;
        if (::lseek(fd, off_t(result.from), SEEK_SET) != off_t(result.from)) {
            ::close(fd);
            result.outcome = FileRead::Outcome::failed;
            return result;
        }
    }
    result.outcome = FileRead::Outcome::read;
    char buffer[65536];
    // A file that grows while it is read is read no further than the limit.
    for (ssize_t count = 0; (count = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.outcome = FileRead::Outcome::failed;
            result.text.clear();
            break;
        }
        if (result.text.size() + size_t(count) > limit) {
            if (part == Part::tail) {
                result.text.append(buffer, size_t(limit - result.text.size()));
            } else {
                result.text.clear();
                result.outcome = FileRead::Outcome::tooLarge;
            }
            break;
        }
        result.text.append(buffer, size_t(count));
    }
    ::close(fd);
    return result;
}

} // namespace

FileRead readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes)
{
    return readPart(file, Part::whole, maxBytes);
}

FileRead readRegularFileTail(const std::filesystem::path& file, std::uintmax_t lastBytes)
{
    return readPart(file, Part::tail, lastBytes);
}

} // namespace base
