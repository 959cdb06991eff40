#pragma once

#include <string>

namespace base {

// What the program knows of itself: its name, version and build-time service settings.
struct AppInfo {
    std::string name;
    std::string version;
    std::string build;
    std::string identifier;
    std::string updateFeedURL;
    std::string updatePublicKey;
    std::string reportEndpoint;

    bool operator==(const AppInfo&) const = default;
};

} // namespace base
