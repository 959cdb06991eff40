#pragma once

#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>

namespace test {

// A tmpfs of a few hundred kilobytes of its own, mounted over a fresh folder until destroyed, that
// a test fills to the last byte and empties again: a full disk no other program shares. Mounting
// takes root (as CI runs); `isMounted()` says whether it took.
class SmallFilesystem {
public:
    explicit SmallFilesystem(std::uintmax_t bytes = 512 * 1024);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool isMounted() const { return mounted_; }
    const std::filesystem::path& path() const { return root_; }
    // Takes every free byte with a file of its own.
    void fill();
    // Gives back what `fill` took.
    void makeRoom();

private:
    TempDir dir_;
    std::filesystem::path root_;
    bool mounted_ = false;
};

} // namespace test
