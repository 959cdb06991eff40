/*
 * Records, per front process, the server time of the latest key-down that typed text, and compares
 * it with a given X time. The listener registered in the constructor fills the map; the query
 * reads it under the same -1 key when the process is unknown.
 */
#include "platform/events/TypingTimes.h"

#include "platform/events/InputEvent.h"
#include "platform/events/InputEventSource.h"
#include "platform/windows/ActiveWindow.h"

#include <algorithm>

namespace platform {
namespace {

// Left and right Ctrl, Alt and Super, by key position.
constexpr int64_t kShortcutModifiers[] = {55, 54, 58, 61, 59, 62};

bool typesText(const InputEvent& event)
{
    if (event.kind != InputEvent::Kind::keyDown || event.text.empty())
        return false;
    return std::none_of(event.heldKeys.begin(), event.heldKeys.end(), [](int64_t held) {
        return std::find(std::begin(kShortcutModifiers), std::end(kShortcutModifiers), held)
            != std::end(kShortcutModifiers);
    });
}

} // namespace

TypingTimes::TypingTimes(InputEventSource& events, ActiveWindow& window)
    : window_(window)
{
    subscription_ = events.listen([this](const InputEvent& event) {
        if (!typesText(event))
            return;
        lastTyped_[frontProcess().value_or(-1)] = event.timeMs;
        // A key adds at most one entry, so dropping the oldest restores the limit.
        if (lastTyped_.size() > kMaxApplications)
            lastTyped_.erase(std::min_element(lastTyped_.begin(), lastTyped_.end(),
                [](const auto& a, const auto& b) { return a.second < b.second; }));
    });
}

std::optional<int32_t> TypingTimes::frontProcess() const
{
    auto front = window_.frontApplication();
    return front ? front->pid : std::nullopt;
}

bool TypingTimes::typedIntoFrontSince(uint32_t serverTime) const
{
    // The low 32 bits are subtracted modulo 2^32: typed at 5 against 4294967290 gives 11, hence
    // later. Equal times give 0, hence false.
    auto typed = lastTyped_.find(frontProcess().value_or(-1));
    // X times wrap after 49 days; within half of that, the difference says which came first.
    return typed != lastTyped_.end() && int32_t(uint32_t(typed->second) - serverTime) > 0;
}

} // namespace platform
