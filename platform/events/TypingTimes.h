#pragma once

#include "base/Observable.h"

#include <cstdint>
#include <map>
#include <optional>

namespace platform {

class ActiveWindow;
class InputEventSource;

// When each application was last typed into, by the user or by any program, in X server time. A
// terminal keeps its selection after the text has left its screen (`clear`, a new command): only
// typing there can have moved it. Keys held with Ctrl, Alt or Super are left out, as they may be
// a global hotkey that never reached the application. Main thread.
class TypingTimes {
public:
    TypingTimes(InputEventSource& events, ActiveWindow& window);

    // Whether a key typed into the active application after `serverTime` (as X gives it, 32 bits).
    bool typedIntoFrontSince(uint32_t serverTime) const;

    // Applications remembered at most; the least recently typed into goes first.
    static constexpr size_t kMaxApplications = 64;

private:
    std::optional<int32_t> frontProcess() const;

    ActiveWindow& window_;
    // The last typed key's server time, by the process of the window it went to (-1: unknown).
    std::map<int32_t, uint64_t> lastTyped_;
    base::Subscription subscription_;
};

} // namespace platform
