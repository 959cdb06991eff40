#pragma once

#include <filesystem>

namespace base {

// The user's XDG base folders: the variable when it holds an absolute path (the XDG rule ignores
// relative and empty values), otherwise the standard folder under the home folder.
std::filesystem::path xdgDataHome();   // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path xdgStateHome();  // $XDG_STATE_HOME or ~/.local/state
std::filesystem::path xdgConfigHome(); // $XDG_CONFIG_HOME or ~/.config
// $HOME, or the account's home folder from the password database.
std::filesystem::path homeFolder();

} // namespace base
