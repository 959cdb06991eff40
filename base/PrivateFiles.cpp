#include "base/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

bool makePrivateFolder(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    for (const auto& part : folder) {
        made /= part;
        ::mkdir(made.c_str(), kPrivateFolderMode); // an existing one stays as it is
    }
    ::chmod(folder.c_str(), kPrivateFolderMode);
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

void makePrivateFile(const std::filesystem::path& file) { ::chmod(file.c_str(), kPrivateFileMode); }

void createPrivateFile(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kPrivateFileMode);
    if (fd >= 0)
        ::close(fd);
    makePrivateFile(file);
}

} // namespace base
