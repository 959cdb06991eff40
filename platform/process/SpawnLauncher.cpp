/*
 * Starts programs through posix_spawn and hands out the launcher in use: an installed one if there
 * is one, otherwise a shared default built at first need. The installed pointer is not owned here,
 * so it must stay valid until it is replaced.
 */
#include "platform/process/ProcessLauncher.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

ProcessLauncher*& installedProcessLauncher()
{
    static ProcessLauncher* launcher = nullptr;
    return launcher;
}

} // namespace

ProcessLauncher& processLauncher()
{
    if (ProcessLauncher* launcher = installedProcessLauncher())
        return *launcher;
    static SpawnLauncher spawn;
    return spawn;
}

void installProcessLauncher(ProcessLauncher* launcher) { installedProcessLauncher() = launcher; }

int SpawnLauncher::launchDetached(const std::string& executable, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    // The pointers borrow the callers' strings, which outlive the spawn call; the program's own
    // path goes first, as argv[0].
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Our sockets and files (the X connection, the log) are not the new program's business.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    int result = posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not report through errno.
    if (result != 0)
        throw std::system_error(result, std::generic_category(), "posix_spawn " + executable);
    return pid;
}

} // namespace platform
