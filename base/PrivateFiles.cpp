#include "base/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

namespace {

// Takes away what group and others may do; the owner's bits stay as the user set them (a folder
// made read-only stays so).
void removeSharing(const std::filesystem::path& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) == 0 && (status.st_mode & 077) != 0)
        ::chmod(path.c_str(), status.st_mode & 07700);
}

} // namespace

bool makePrivateFolder(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    bool created = false;
    for (const auto& part : folder) {
        made /= part;
        created = ::mkdir(made.c_str(), kPrivateFolderMode) == 0; // an existing one stays as it is
    }
    // Whatever the umask took: a folder made here is 0700.
    if (created)
        ::chmod(folder.c_str(), kPrivateFolderMode);
    else
        removeSharing(folder);
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

void makePrivateFile(const std::filesystem::path& file) { removeSharing(file); }

void createPrivateFile(const std::filesystem::path& file)
{
    // Not blocking: a pipe in the file's place would hold the open until a reader came.
    const int fd
        = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kPrivateFileMode);
    if (fd >= 0)
        ::close(fd);
    makePrivateFile(file);
}

} // namespace base
