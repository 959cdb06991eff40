/*
 * Takes write permission from a folder and the regular files directly inside it, then gives it
 * back on destruction. The constructor lists every path with its mode before changing any, and the
 * destructor undoes that list in reverse. Each entry remembers which of the two methods worked on
 * it, so the undo matches.
 */
#include "tests/support/ReadOnlyFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace fs = std::filesystem;

namespace test {

ReadOnlyFolder::ReadOnlyFolder(fs::path folder)
    : folder_(std::move(folder))
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error))
        if (entry.is_regular_file())
            entries_.push_back({entry.path(), entry.status().permissions()});
    entries_.push_back({folder_, fs::status(folder_, error).permissions()});
    for (Entry& entry : entries_) {
        if (::geteuid() == 0)
            entry.immutable = setImmutable(entry.path, true);
        else
            fs::permissions(entry.path,
                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove, error);
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    std::error_code error;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        if (entry->immutable)
            setImmutable(entry->path, false);
        else
            fs::permissions(entry->path, entry->mode, error);
    }
}

bool ReadOnlyFolder::holds() const
{
    const auto probe = folder_ / ".probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Any failure to create the probe counts as read-only, whatever the errno.
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

bool ReadOnlyFolder::setImmutable(const fs::path& path, bool on)
{
    // Read-only access is enough for the ioctls, and an immutable file could not be opened for
    // writing to clear its flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that the file's other attributes survive the write.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    // False when either ioctl fails; the destructor then restores the mode instead of clearing the
    // flag.
    return done;
}

} // namespace test
