#pragma once

#include <filesystem>

namespace test {

// Makes a folder one that no entry can be added to or removed from, until destroyed: mode 0555
// for an ordinary user, the immutable attribute for root (whom modes do not stop). `holds()`
// says whether it took.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool holds() const;

private:
    bool setImmutable(bool on) const;

    std::filesystem::path folder_;
    bool immutable_ = false;
};

} // namespace test
