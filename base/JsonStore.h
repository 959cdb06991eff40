#pragma once

#include "base/JsonFwd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace base {

// Reads a JSON object that a store keeps whole in `file`; nullopt when the file is missing,
// unreadable or empty. A file that holds no JSON object (one stray comma from a hand edit) is kept as
// "<file>.damaged-<UTC time>" and logged once under `storeName`, so that the store's next write
// cannot destroy what the user may still want back; it then reads as nullopt too. So is whatever
// is not a regular file (a pipe, a folder), which is never opened in a way that could block, and
// a file larger than `maxBytes`, far more than the store ever writes, which is never read.
std::optional<Json> readJsonStore(
    const std::filesystem::path& file, std::string_view storeName, std::uintmax_t maxBytes);

} // namespace base
