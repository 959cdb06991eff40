/*
 * Holds one process-wide copy of the program's info behind a mutex, and tells where the running
 * executable lies and whether that place looks like a build tree.
 */
#include "kit/diagnostics/MainBundle.h"

#include "kit/diagnostics/ErrorReporter.h"

#include <filesystem>
#include <mutex>

namespace orvane {
namespace {

std::mutex infoMutex;
// Callers hold infoMutex for as long as they use the reference.
base::AppInfo& storedInfo()
{
    static base::AppInfo info;
    return info;
}

} // namespace

void setMainAppInfo(base::AppInfo info)
{
    std::lock_guard lock(infoMutex);
    storedInfo() = std::move(info);
}

base::AppInfo mainAppInfo()
{
    std::lock_guard lock(infoMutex);
    return storedInfo();
}

std::string mainExecutablePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

bool isBuildTreeExecutable(const std::string& path)
{
    if (ErrorReporter::isDevPath(path))
        return true;
    // A build folder keeps its CMake cache one level above bin/.
    std::error_code error;
    // For "/x/out/bin/app" this looks in "/x/out/bin", then in "/x/out"; a lookup that fails
    // counts as no cache there.
    auto folder = std::filesystem::path(path).parent_path();
    return std::filesystem::exists(folder / "CMakeCache.txt", error)
        || std::filesystem::exists(folder.parent_path() / "CMakeCache.txt", error);
}

} // namespace orvane
