#pragma once

#include <filesystem>

namespace base {

// Folders and files that hold the user's text (snippets, prompts, the log) are the user's alone:
// folders 0700, files 0600 when made here; existing ones lose their group and other bits only.

// Creates `folder` and any missing parents as 0700 (the XDG rule for base folders it creates),
// and takes group and other bits from an existing `folder`. False when the folder is not there
// afterwards.
bool makePrivateFolder(const std::filesystem::path& folder);

// Takes group and other bits from an existing file (or the file a link points to); a missing
// file is left missing.
void makePrivateFile(const std::filesystem::path& file);

// Creates `file` empty as 0600 when it is missing, else takes its group and other bits.
void createPrivateFile(const std::filesystem::path& file);

} // namespace base
