#pragma once

#include "platform/workspace/Workspace.h"

#include <vector>

namespace lexora {

// The other web browsers of the desktop, looked up at most every ten minutes: the lookup reads
// every desktop entry, too slow for each opening of the panel. Main thread.
namespace BrowserList {

inline constexpr auto kStaleAfterSeconds = 600;

// The cached list; the first call looks it up.
const std::vector<platform::DesktopApp>& others();
// Looks the browsers up again when never done or the last lookup is more than 600 s old.
void refreshIfStale();
// Forgets the lookup (tests).
void resetForTesting();

} // namespace BrowserList
} // namespace lexora
