#pragma once

#include "kit/changelog/Changelog.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace orvane {

inline constexpr const char* kLastSeenVersionKey = "orvanekit.whatsNew.lastSeenVersion";

// The record of the last version whose news the user has seen.
struct WhatsNewTracker {
    platform::UserDefaults* defaults = nullptr;
    std::string key = kLastSeenVersionKey;

    // The program's own record, in the process's defaults.
    static WhatsNewTracker standard();

    std::optional<std::string> lastSeenVersion() const;
    // Nothing recorded yet: nothing is pending.
    std::vector<Changelog::Release> pending(const Changelog& changelog, const std::string& current) const;
    void markSeen(const std::string& version) const;
};

} // namespace orvane
