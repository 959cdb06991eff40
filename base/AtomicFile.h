#pragma once

#include "base/Error.h"

#include <filesystem>
#include <string_view>

namespace base {

class FileWriteError : public Error {
public:
    using Error::Error;
};

// Replaces `path` with `content` so that a reader sees either the old or the new file, never a
// part of it: written beside it under a temporary name, synced, then renamed over it. Creates
// missing parent folders. A symlink is followed (the link stays a link); the file keeps its
// permissions (a new one gets `newFilePermissions`). Throws FileWriteError.
void writeFileAtomically(const std::filesystem::path& path, std::string_view content,
    std::filesystem::perms newFilePermissions = std::filesystem::perms(0644));

} // namespace base
