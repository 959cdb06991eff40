/*
 * Finds the running program's path through its /proc link, and gives an empty path when the link
 * cannot be read.
 */
#include "platform/process/CurrentExecutable.h"

#include <string_view>

namespace platform {

std::filesystem::path currentExecutable()
{
    std::error_code ec;
    auto link = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : executableFromProcLink(link);
}

std::filesystem::path executableFromProcLink(const std::filesystem::path& link)
{
    constexpr std::string_view kReplacedMark = " (deleted)";
    const std::string& text = link.native();
    std::error_code ec;
    // A file that really has that name keeps it.
    if (!text.ends_with(kReplacedMark) || std::filesystem::exists(link, ec))
        return link;
    // The mark is 10 characters long: "/opt/app (deleted)", 18 characters, becomes "/opt/app".
    return text.substr(0, text.size() - kReplacedMark.size());
}

} // namespace platform
