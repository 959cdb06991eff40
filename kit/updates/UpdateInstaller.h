#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace orvane {

// Replacing an unpacked release archive by a newer one, in place. Only a folder that the
// archive's install rules marked, and that the user can write (with its parent), qualifies;
// anything else (a package, a build tree) is left alone and the update is handed over.
namespace UpdateInstaller {

// Written at the top of every release archive.
inline constexpr std::string_view kMarkerFile = "lexora-release";
// A signed archive still never unpacks to more than this: a full disk is no limit to rely on.
inline constexpr uint64_t kMaxUnpackedBytes = 2ull * 1024 * 1024 * 1024;

// The points of `install` after which the process may be killed; tests stop it there.
enum class Step { unpacked, movedAside, swapped, keptOld };

struct Options {
    uint64_t maxUnpackedBytes = kMaxUnpackedBytes;
    // Swaps the folders in one atomic rename; false takes the two renames that filesystems
    // without the exchange fall back to.
    bool exchange = true;
    std::function<void(Step)> afterStep;
};

// The archive folder that holds `executable` (as <folder>/bin/<name>) when it may be replaced.
std::optional<std::filesystem::path> installableRoot(const std::filesystem::path& executable);

// Where the updater downloads the archive for `root`: hidden, beside it.
std::filesystem::path downloadPath(const std::filesystem::path& root);

// Unpacks the verified `archive` (.tar.gz) beside `root`, swaps the new folder into its place and
// keeps the old one as "<root>.old" (replacing an older one). The new folder must carry the
// marker and bin/<executable name>. Returns the new executable's path; throws UpdateError and
// leaves `root` as it was on failure. Blocking: off the main thread.
std::filesystem::path install(const std::filesystem::path& archive, const std::filesystem::path& root,
    std::string_view executableName, const Options& options = {});

// At start: puts "<root>.old" back when an installation was killed between its two renames and
// left no `root`, and removes what an interrupted installation left beside it. `executable` is
// this program's, in <root>/bin or <root>.old/bin. True when it put the old folder back.
bool recover(const std::filesystem::path& executable);

} // namespace UpdateInstaller
} // namespace orvane
