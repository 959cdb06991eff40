/*
 * Keeps one shared list of browsers with the time of its lookup: others() looks up only when
 * nothing is stored, while refreshIfStale() also replaces an old list.
 */
#include "app/panel/BrowserList.h"

#include "base/MainLoop.h"

#include <chrono>
#include <optional>

namespace lexora::BrowserList {

namespace {

struct Cache {
    std::vector<platform::DesktopApp> apps;
    std::optional<std::chrono::steady_clock::time_point> refreshedAt;
};

Cache& cache()
{
    static Cache shared;
    return shared;
}

void lookUp()
{
    cache().apps = platform::workspace().otherBrowsers();
    cache().refreshedAt = base::mainLoop().now();
}

} // namespace

// The reference is to the cache itself, so a later lookup changes what it shows.
const std::vector<platform::DesktopApp>& others()
{
    if (!cache().refreshedAt)
        lookUp();
    return cache().apps;
}

void refreshIfStale()
{
    if (!cache().refreshedAt
        || base::mainLoop().now() - *cache().refreshedAt > std::chrono::seconds(kStaleAfterSeconds))
        lookUp();
}

void resetForTesting() { cache() = Cache{}; }

} // namespace lexora::BrowserList
