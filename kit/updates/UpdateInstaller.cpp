/*
 * Replaces a release folder by way of hidden siblings: the archive is decompressed to a capped tar
 * file, unpacked into a staging folder, checked, and then renamed into place. Up to the swap
 * `root` is not touched, so a failure there costs nothing but the siblings. `installableRoot`
 * decides beforehand whether a folder qualifies, and `recover` runs at the next start to finish or
 * undo what a killed `install` left. These functions find each other's files purely by the names
 * derived from `root`, so those names must stay in step.
 */
#include "kit/updates/UpdateInstaller.h"

#include "kit/updates/UpdateError.h"

#include <zlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace orvane::UpdateInstaller {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOldSuffix = ".old";

// Creating, renaming or removing entries in a folder needs both write and search permission.
bool writable(const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

// A folder of the user's own, not merely one the user may write to.
bool ownFolder(const fs::path& folder)
{
    struct stat info { };
    return ::stat(folder.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

bool isReleaseFolder(const fs::path& folder, std::string_view executableName)
{
    // The error overloads turn a missing or unreadable path into false instead of an exception.
    std::error_code error;
    return fs::is_regular_file(folder / kMarkerFile, error)
        && fs::is_regular_file(folder / "bin" / executableName, error);
}

fs::path besideRoot(const fs::path& root, std::string_view suffix)
{
    // For /opt/Lexora and ".update" this gives /opt/.Lexora.update. Staying in the same parent
    // matters because a rename cannot cross file systems.
    return root.parent_path() / ("." + root.filename().string() + std::string(suffix));
}

fs::path stagingPath(const fs::path& root) { return besideRoot(root, ".update"); }
fs::path tarPath(const fs::path& root) { return besideRoot(root, ".update.tar"); }

struct GzClose {
    void operator()(gzFile file) const { gzclose(file); }
};

struct OwnedFd {
    int fd;
    ~OwnedFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Decompresses `archive` into `tarFile`, stopping once it grows past `maxBytes`: the tar stream
// is never smaller than the files it holds, so this caps what unpacking can write.
void decompress(const fs::path& archive, const fs::path& tarFile, uint64_t maxBytes)
{
    std::unique_ptr<gzFile_s, GzClose> in(gzopen(archive.c_str(), "rb"));
    const OwnedFd out{::open(tarFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    if (!in || out.fd < 0)
        throw UpdateError("не удалось распаковать обновление");
    std::vector<char> buffer(256 * 1024);
    uint64_t total = 0;
    for (;;) {
        // Returns the number of bytes produced, 0 at the end of the data and a negative value on
        // an error.
        const int read = gzread(in.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read < 0)
            throw UpdateError("не удалось распаковать обновление");
        if (read == 0)
            break;
        // The total is checked before the write, so the tar file itself never grows past
        // `maxBytes`.
        total += static_cast<uint64_t>(read);
        if (total > maxBytes)
            throw UpdateError("обновление после распаковки слишком велико");
        // A write may take just part of the buffer, so it goes on from `done`; an interrupted one
        // is repeated.
        for (int done = 0; done < read;) {
            const ssize_t written = ::write(out.fd, buffer.data() + done, static_cast<size_t>(read - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                throw UpdateError("не удалось записать обновление на диск");
            done += static_cast<int>(written);
        }
    }
}

// GNU tar, with its arguments as an argument vector: nothing passes through a shell.
void extract(const fs::path& tarFile, const fs::path& into)
{
    // The two options give the files to the current user and apply the umask, even when running as
    // root, where tar would otherwise restore what the archive records.
    std::vector<std::string> arguments{
        "tar", "-xf", tarFile.string(), "-C", into.string(), "--no-same-owner", "--no-same-permissions"};
    // These pointers refer into `arguments`, which must neither change nor go away before the
    // spawn.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "tar", nullptr, nullptr, argv.data(), environ) != 0)
        throw UpdateError("не удалось распаковать обновление");
    int status = 0;
    // A signal can interrupt the wait, so it is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // Being killed by a signal counts as a failure, just as a non-zero exit code does.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw UpdateError("не удалось распаковать обновление");
}

fs::path unpackedRelease(const fs::path& staging, std::string_view executableName)
{
    // Accepts an archive with its files at the top, or one with a single release folder inside.
    // Other entries are ignored, but two release folders are an error because the choice would be
    // arbitrary.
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

bool exchange(const fs::path& first, const fs::path& second)
{
    // Both paths must exist. File systems without this flag make the call fail, and `install` then
    // takes the two renames.
    return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

void removeLeftovers(const fs::path& root)
{
    // A missing path is no error, and other failures are ignored: cleaning up must not hide the
    // error that led here. "<root>.old" and the download are not touched.
    std::error_code ignored;
    fs::remove_all(stagingPath(root), ignored);
    fs::remove(tarPath(root), ignored);
}

} // namespace

std::optional<fs::path> installableRoot(const fs::path& executable)
{
    std::error_code error;
    // Symbolic links are resolved first, so a link in some other folder leads to the real one:
    // /opt/Lexora/bin/app gives the root /opt/Lexora.
    const fs::path resolved = fs::weakly_canonical(executable, error);
    if (error || resolved.parent_path().filename() != "bin")
        return std::nullopt;
    const fs::path root = resolved.parent_path().parent_path();
    // The parent must be writable as well, since the staging folder is created there and the swap
    // renames entries in it.
    if (!isReleaseFolder(root, resolved.filename().string()) || !ownFolder(root) || !writable(root)
        || !writable(root.parent_path()))
        return std::nullopt;
    return root;
}

fs::path downloadPath(const fs::path& root) { return besideRoot(root, ".download.tar.gz"); }

fs::path install(
    const fs::path& archive, const fs::path& root, std::string_view executableName, const Options& options)
{
    const fs::path staging = stagingPath(root);
    const fs::path old = root.parent_path() / (root.filename().string() + std::string(kOldSuffix));
    auto reached = [&](Step step) {
        if (options.afterStep)
            options.afterStep(step);
    };
    std::error_code error;
    // Has to come first: create_directory returns false for a folder that already exists, so
    // remains of an earlier run would stop this one.
    removeLeftovers(root);
    if (!fs::create_directory(staging, error) || error)
        throw UpdateError("не удалось подготовить папку для обновления");
    try {
        decompress(archive, tarPath(root), options.maxUnpackedBytes);
        extract(tarPath(root), staging);
        // Frees the space early; a failure does not matter, as the clean-up at the end tries
        // again.
        fs::remove(tarPath(root), error);
        const fs::path release = unpackedRelease(staging, executableName);
        reached(Step::unpacked);
        // The previous backup is given up only once the new release has passed its checks. It must
        // go, because a folder cannot be renamed onto one that is not empty.
        fs::remove_all(old, error);
        // One atomic exchange leaves no moment without a program in `root`.
        if (options.exchange && exchange(release, root)) {
            reached(Step::swapped);
            // After the exchange the path `release` holds the old version, so this rename turns it
            // into the backup. Its error is not acted on, since the new version is already in
            // place.
            fs::rename(release, old, error);
            reached(Step::keptOld);
        } else {
            // Killed between these two renames, `root` is missing: `recover` puts the old one back.
            fs::rename(root, old, error);
            if (error)
                throw UpdateError("не удалось отодвинуть старую версию");
            reached(Step::movedAside);
            fs::rename(release, root, error);
            if (error) {
                std::error_code ignored;
                // Undoes the first rename, so that the caller still finds the old version in
                // `root` after the exception.
                fs::rename(old, root, ignored);
                throw UpdateError("не удалось поставить новую версию на место");
            }
            reached(Step::swapped);
        }
    } catch (...) {
        // Catches every exception, also those from the standard library such as a failed directory
        // listing, then passes it on unchanged.
        removeLeftovers(root);
        throw;
    }
    // Still needed after success: when the release was a subfolder of the staging folder, the
    // emptied staging folder remains.
    removeLeftovers(root);
    return root / "bin" / std::string(executableName);
}

bool recover(const fs::path& executable)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(executable, error);
    if (error || resolved.parent_path().filename() != "bin")
        return false;
    const std::string executableName = resolved.filename().string();
    fs::path root = resolved.parent_path().parent_path();
    const std::string name = root.filename().string();
    // After a kill between the renames, the program may be started from /opt/Lexora.old/bin;
    // dropping the suffix gives /opt/Lexora. The size check keeps a folder named just ".old" from
    // becoming an empty name.
    if (name.size() > kOldSuffix.size() && name.ends_with(kOldSuffix))
        root = root.parent_path() / name.substr(0, name.size() - kOldSuffix.size());
    const fs::path old = root.parent_path() / (root.filename().string() + std::string(kOldSuffix));
    bool restored = false;
    // The backup is moved only when `root` is certainly absent: if its existence cannot be
    // determined, `error` is set and nothing is renamed.
    if (!fs::exists(root, error) && !error && isReleaseFolder(old, executableName)) {
        fs::rename(old, root, error);
        restored = !error;
    }
    // Runs after the possible restore, so the staging files and the download are deleted only when
    // a complete release stands in `root`.
    if (isReleaseFolder(root, executableName)) {
        removeLeftovers(root);
        fs::remove(downloadPath(root), error);
    }
    return restored;
}

} // namespace orvane::UpdateInstaller
