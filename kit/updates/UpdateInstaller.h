#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane {

// Replacing an unpacked release archive by a newer one, in place. Only a folder that the
// archive's install rules marked, and that the user can write (with its parent), qualifies;
// anything else (a package, a build tree) is left alone and the update is handed over.
namespace UpdateInstaller {

// Written at the top of every release archive.
inline constexpr std::string_view kMarkerFile = "lexora-release";

// The archive folder that holds `executable` (as <folder>/bin/<name>) when it may be replaced.
std::optional<std::filesystem::path> installableRoot(const std::filesystem::path& executable);

// Unpacks the verified `archive` (.tar.gz) beside `root`, moves `root` aside to "<root>.old"
// (replacing an older one) and the new folder into its place. The new folder must carry the
// marker and bin/<executable name>. Returns the new executable's path; throws UpdateError and
// leaves `root` as it was on failure. Blocking: off the main thread.
std::filesystem::path install(
    const std::filesystem::path& archive, const std::filesystem::path& root, std::string_view executableName);

} // namespace UpdateInstaller
} // namespace orvane
