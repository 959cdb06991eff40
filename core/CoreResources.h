#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace lexora {

// A folder of resource files, asked for files by name and extension.
class ResourceBundle {
public:
    explicit ResourceBundle(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& path() const { return folder_; }
    // The file "<name>.<extension>" inside the folder, or nullopt when there is none.
    std::optional<std::filesystem::path> url(std::string_view name, std::string_view extension) const;

private:
    std::filesystem::path folder_;
};

inline constexpr std::string_view kCoreBundleName = "LexoraCore_LexoraCore.bundle";

// The core's resource folder, looked up once per process (thread-safe). A missing folder is a
// broken installation: the process ends with a fatal message.
const ResourceBundle& coreResources();

// The folders searched, in order: $LEXORA_RESOURCE_DIR (the bundle folder itself), the bundle
// beside the executable (the build tree's bin/), then <prefix>/share/lexora/ of an installed copy.
std::vector<std::filesystem::path> coreResourceCandidates();
// The first candidate that is a folder; none when no candidate is.
std::optional<ResourceBundle> findResourceBundle(const std::vector<std::filesystem::path>& candidates);
// As findResourceBundle, but ends the process when nothing is found.
ResourceBundle requireResourceBundle(const std::vector<std::filesystem::path>& candidates);

} // namespace lexora
