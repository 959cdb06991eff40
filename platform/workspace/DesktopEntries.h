#pragma once

#include "platform/workspace/Workspace.h"

#include <filesystem>
#include <optional>
#include <vector>

// The desktop entries (".desktop" files) of the XDG applications folders.
namespace platform::DesktopEntries {

// $XDG_DATA_HOME/applications, then the applications folder of each $XDG_DATA_DIRS entry, with
// ~/.local/share and /usr/local/share:/usr/share when they are unset; only those that exist.
std::vector<std::filesystem::path> applicationFolders();
// The entry in `path`: its desktop-file id (the path below an applications folder, "/" made "-",
// without the ".desktop" suffix; elsewhere the file name so) and its name. Nullopt when the file
// is not a desktop entry of an application.
std::optional<DesktopApp> atPath(const std::filesystem::path& path);

} // namespace platform::DesktopEntries
