/*
 * Keeps a current step and the furthest one reached, with go as the gate for moves: it checks the
 * range and canOpen, updates both positions, signals subscribers, stores the step and then calls
 * onChange.
 */
#include "kit/settings_ui/OnboardingFlow.h"

#include "platform/defaults/UserDefaults.h"

#include <algorithm>

namespace orvane {

OnboardingFlow::OnboardingFlow(
    std::vector<OnboardingStep> steps, std::optional<std::string> storageKey, std::optional<long long> start)
    : steps_(std::move(steps))
    , storageKey_(std::move(storageKey))
{
    long long first = 0;
    if (start) {
        first = *start;
    } else if (storageKey_) {
        // A missing or non-integer value reads as 0, like an integer default.
        if (auto stored = platform::userDefaults().value(*storageKey_); stored && stored->is_number_integer())
            first = stored->get<long long>();
    }
    // Clamped before narrowing to int, so a huge stored number cannot overflow. With 5 steps, 9
    // opens step 4 and -2 step 0; an empty list leaves both at 0.
    if (!steps_.empty())
        index_ = furthest_ = int(std::clamp<long long>(first, 0, (long long)steps_.size() - 1));
}

void OnboardingFlow::go(int step)
{
    if (step < 0 || step >= int(steps_.size()))
        return;
    if (!canOpen(step))
        return;
    bool changed = false;
    if (index_ != step) {
        index_ = step;
        changed = true;
    }
    if (furthest_ < step) {
        furthest_ = step;
        changed = true;
    }
    if (changed)
        changed_.emit();
    if (storageKey_)
        platform::userDefaults().setValue(*storageKey_, step);
    if (onChange)
        onChange(step);
}

void OnboardingFlow::back()
{
    if (canGoBack(index_))
        go(index_ - 1);
}

void OnboardingFlow::restart()
{
    // Lowered here because go only ever raises furthest_. From index 2, subscribers hear twice:
    // for this, then for the index.
    if (furthest_ != 0) {
        furthest_ = 0;
        changed_.emit();
    }
    go(0);
}

void OnboardingFlow::finished()
{
    if (storageKey_)
        platform::userDefaults().removeValue(*storageKey_);
}

} // namespace orvane
