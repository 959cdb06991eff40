/*
 * Keeps one version string under `key` in the user defaults and passes it to the changelog as the
 * starting point for pending releases. `defaults` must be set before any read or write of the
 * record.
 */
#include "kit/changelog/WhatsNewTracker.h"

#include "platform/defaults/UserDefaults.h"

namespace orvane {

WhatsNewTracker WhatsNewTracker::standard()
{
    return WhatsNewTracker{&platform::userDefaults(), kLastSeenVersionKey};
}

std::optional<std::string> WhatsNewTracker::lastSeenVersion() const { return defaults->stringValue(key); }

std::vector<Changelog::Release> WhatsNewTracker::pending(
    const Changelog& changelog, const std::string& current) const
{
    const auto last = lastSeenVersion();
    if (!last)
        return {};
    return changelog.releasesAfter(*last, current);
}

void WhatsNewTracker::markSeen(const std::string& version) const { defaults->setValue(key, version); }

} // namespace orvane
