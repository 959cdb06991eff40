/*
 * The three folder functions share one helper, which reads the environment afresh on each call and
 * turns to homeFolder() only when the variable is unusable.
 */
#include "base/XdgPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace base {
namespace {

std::filesystem::path fromVariable(const char* name, const char* fallbackUnderHome)
{
    // Unset gives null and empty starts with the terminator, so both fall through to the default.
    if (const char* value = std::getenv(name); value && value[0] == '/')
        return value;
    return homeFolder() / fallbackUnderHome;
}

} // namespace

std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return account->pw_dir;
    // Reached without a usable HOME or account folder; the data folder then becomes, say,
    // /tmp/.local/share.
    return std::filesystem::temp_directory_path();
}

std::filesystem::path xdgDataHome() { return fromVariable("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path xdgStateHome() { return fromVariable("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path xdgConfigHome() { return fromVariable("XDG_CONFIG_HOME", ".config"); }

} // namespace base
