#pragma once

#include <filesystem>
#include <vector>

namespace test {

// Makes a folder and the files in it read-only until destroyed, as a read-only mount would: no
// entry can be added or removed and no file opened for writing. Mode bits for an ordinary user,
// the immutable attribute for root (whom modes do not stop); SQLite meets either as it meets a
// read-only mount, opening the files read-only. `holds()` says whether it took.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool holds() const;

private:
    struct Entry {
        std::filesystem::path path;
        std::filesystem::perms mode;
        bool immutable = false;
    };
    static bool setImmutable(const std::filesystem::path& path, bool on);

    std::filesystem::path folder_;
    // The folder last: it is made writable again first.
    std::vector<Entry> entries_;
};

} // namespace test
