#include "tests/support/SmallFilesystem.h"

#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace test {

namespace {

constexpr const char* kFillerName = ".filler";

} // namespace

SmallFilesystem::SmallFilesystem(std::uintmax_t bytes)
    : root_(dir_ / "mount")
{
    std::filesystem::create_directory(root_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    mounted_ = ::mount("tmpfs", root_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFilesystem::~SmallFilesystem()
{
    if (mounted_)
        ::umount2(root_.c_str(), MNT_DETACH);
}

void SmallFilesystem::fill()
{
    const int fd = ::open((root_ / kFillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // Page by page, then byte by byte: tmpfs hands out whole pages, so the last write of a page
    // may still find room for part of it.
    static const char zeros[4096] = {};
    for (size_t chunk : {sizeof zeros, size_t(1)})
        while (::write(fd, zeros, chunk) > 0) { }
    ::close(fd);
}

void SmallFilesystem::makeRoom()
{
    std::error_code ignored;
    std::filesystem::remove(root_ / kFillerName, ignored);
}

} // namespace test
