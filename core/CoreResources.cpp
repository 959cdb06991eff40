/*
 * Locates the folder of resource files and resolves file names inside it. Candidate folders come
 * from the environment and from the executable's place on disk; the first one that is a directory
 * wins, and if none is, the process aborts. coreResources() does this search on its first call and
 * keeps the answer, so later changes to the environment have no effect.
 */
#include "core/CoreResources.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace lexora {

namespace fs = std::filesystem;

std::optional<fs::path> ResourceBundle::url(std::string_view name, std::string_view extension) const
{
    std::string file(name);
    // An empty extension adds no dot, so a full file name can be passed as the name.
    if (!extension.empty()) {
        file += '.';
        file += extension;
    }
    fs::path candidate = folder_ / file;
    // With an error code the check doesn't throw: a path that can't be examined counts as no file.
    std::error_code error;
    if (fs::is_regular_file(candidate, error))
        return candidate;
    return std::nullopt;
}

std::vector<fs::path> coreResourceCandidates()
{
    std::vector<fs::path> candidates;
    // An empty variable counts as unset. A set one only goes first: if its folder doesn't exist,
    // the search moves on to the next candidates.
    if (const char* dir = std::getenv("LEXORA_RESOURCE_DIR"); dir && *dir)
        candidates.emplace_back(dir);
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path folder = executable.parent_path();
        candidates.push_back(folder / kCoreBundleName);
        // For /usr/bin/app this is the bundle under /usr/share/lexora.
        candidates.push_back(folder.parent_path() / "share" / "lexora" / kCoreBundleName);
    }
    return candidates;
}

std::optional<ResourceBundle> findResourceBundle(const std::vector<fs::path>& candidates)
{
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (fs::is_directory(candidate, error))
            return ResourceBundle(candidate);
    }
    return std::nullopt;
}

ResourceBundle requireResourceBundle(const std::vector<fs::path>& candidates)
{
    if (auto bundle = findResourceBundle(candidates))
        return *bundle;
    std::fputs("Fatal error: unable to find bundle named LexoraCore_LexoraCore\n", stderr);
    std::fflush(stderr);
    std::abort();
}

const ResourceBundle& coreResources()
{
    static const ResourceBundle bundle = requireResourceBundle(coreResourceCandidates());
    return bundle;
}

} // namespace lexora
