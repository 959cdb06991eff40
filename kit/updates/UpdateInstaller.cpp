#include "kit/updates/UpdateInstaller.h"

#include "kit/updates/UpdateError.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace orvane::UpdateInstaller {
namespace {

namespace fs = std::filesystem;

bool writable(const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

// A folder of the user's own, not merely one the user may write to.
bool ownFolder(const fs::path& folder)
{
    struct stat info { };
    return ::stat(folder.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

bool isReleaseFolder(const fs::path& folder, std::string_view executableName)
{
    std::error_code error;
    return fs::is_regular_file(folder / kMarkerFile, error)
        && fs::is_regular_file(folder / "bin" / executableName, error);
}

// GNU tar, with its arguments as an argument vector: nothing passes through a shell.
void unpack(const fs::path& archive, const fs::path& into)
{
    std::vector<std::string> arguments{
        "tar", "-xzf", archive.string(), "-C", into.string(), "--no-same-owner", "--no-same-permissions"};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "tar", nullptr, nullptr, argv.data(), environ) != 0)
        throw UpdateError("не удалось распаковать обновление");
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw UpdateError("не удалось распаковать обновление");
}

fs::path unpackedRelease(const fs::path& staging, std::string_view executableName)
{
    if (isReleaseFolder(staging, executableName))
        return staging;
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(staging)) {
        if (entry.is_directory() && isReleaseFolder(entry.path(), executableName)) {
            if (found)
                throw UpdateError("в архиве обновления больше одной программы");
            found = entry.path();
        }
    }
    if (!found)
        throw UpdateError("архив обновления не похож на выпуск Lexora");
    return *found;
}

} // namespace

std::optional<fs::path> installableRoot(const fs::path& executable)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(executable, error);
    if (error || resolved.parent_path().filename() != "bin")
        return std::nullopt;
    const fs::path root = resolved.parent_path().parent_path();
    if (!isReleaseFolder(root, resolved.filename().string()) || !ownFolder(root) || !writable(root)
        || !writable(root.parent_path()))
        return std::nullopt;
    return root;
}

fs::path install(const fs::path& archive, const fs::path& root, std::string_view executableName)
{
    const fs::path parent = root.parent_path();
    const std::string name = root.filename().string();
    const fs::path staging = parent / ("." + name + ".update");
    const fs::path old = parent / (name + ".old");
    std::error_code error;
    fs::remove_all(staging, error);
    if (!fs::create_directory(staging, error) || error)
        throw UpdateError("не удалось подготовить папку для обновления");
    try {
        unpack(archive, staging);
        const fs::path release = unpackedRelease(staging, executableName);
        fs::remove_all(old, error);
        fs::rename(root, old, error);
        if (error)
            throw UpdateError("не удалось отодвинуть старую версию");
        fs::rename(release, root, error);
        if (error) {
            std::error_code ignored;
            fs::rename(old, root, ignored);
            throw UpdateError("не удалось поставить новую версию на место");
        }
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
    fs::remove_all(staging, error);
    return root / "bin" / std::string(executableName);
}

} // namespace orvane::UpdateInstaller
