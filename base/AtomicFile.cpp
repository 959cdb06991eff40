/*
 * Writes the new content to a temporary file beside the target, sets its mode, syncs and closes
 * it, and only then renames it over the target. Until the rename the old file is untouched, and a
 * failure after the temporary file exists removes it before throwing. Symlinks are resolved first,
 * so the later steps work on the real path.
 */
#include "base/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace base {
namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error)
{
    throw FileWriteError(what + " " + path.string() + ": " + std::strerror(error));
}

} // namespace

void writeFileAtomically(
    const std::filesystem::path& link, std::string_view content, std::filesystem::perms newFilePermissions)
{
    std::error_code ec;
    // A symlinked file (a dotfiles set-up) is replaced where it lives; the link stays.
    std::filesystem::path path = link;
    if (std::filesystem::is_symlink(link, ec)) {
        auto target = std::filesystem::weakly_canonical(link, ec);
        if (ec)
            fail("cannot follow the link", link, ec.value());
        path = target;
    }
    // The replacement keeps the permissions the user gave the file.
    struct stat existing { };
    mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                       : static_cast<mode_t>(newFilePermissions);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        fail("cannot create the folder of", path, ec.value());

    // It must share the target's folder, because rename() cannot cross file systems; mkstemp fills
    // in the X characters in place.
    std::string temp = path.string() + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        fail("cannot create a temporary file beside", path, errno);

    const char* data = content.data();
    size_t left = content.size();
    // write() may take only part: with 10 bytes left and 4 taken, the loop goes on with the last
    // 6.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Saved first, since close() and unlink() may overwrite errno.
            int error = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            fail("cannot write", path, error);
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    // mkstemp creates 0600; a new file gets what the caller asked for.
    ::fchmod(fd, mode);
    int synced = ::fsync(fd);
    int syncError = errno;
    // close() comes first in the test so that it runs even after a failed fsync().
    if (::close(fd) != 0 || synced != 0) {
        int error = synced != 0 ? syncError : errno;
        ::unlink(temp.c_str());
        fail("cannot write", path, error);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        fail("cannot replace", path, error);
    }
}

} // namespace base
