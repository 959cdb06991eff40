#pragma once

#include "base/Observable.h"
#include "kit/settings_ui/OnboardingStep.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The step machine of a first-run window: the current step, the furthest step reached, which
// steps may be opened and whether the user may go back. With a storage key it keeps the current
// step in the user defaults across launches. Main thread.
class OnboardingFlow {
public:
    // `start` wins over the stored step; either is clamped into the list.
    explicit OnboardingFlow(std::vector<OnboardingStep> steps,
        std::optional<std::string> storageKey = std::nullopt, std::optional<long long> start = std::nullopt);
    OnboardingFlow(const OnboardingFlow&) = delete;
    OnboardingFlow& operator=(const OnboardingFlow&) = delete;

    const std::vector<OnboardingStep>& steps() const { return steps_; }
    int index() const { return index_; }
    int furthest() const { return furthest_; }
    bool isFirst() const { return index_ == 0; }
    bool isLast() const { return !steps_.empty() && index_ == int(steps_.size()) - 1; }

    // The one move: ignored outside the list or for a step `canOpen` refuses. Going to the
    // current step again still stores it and tells `onChange`.
    void go(int step);
    void next() { go(index_ + 1); }
    void back();
    void restart();
    bool isReachable(int step) const { return step <= furthest_ && canOpen(step); }
    // Forgets the stored step; the index stays.
    void finished();

    std::function<bool(int)> canOpen = [](int) { return true; };
    std::function<bool(int)> canGoBack = [](int) { return true; };
    std::function<void(int)> onChange;

    // Told when `index` or `furthest` really changes.
    [[nodiscard]] base::Subscription subscribe(std::function<void()> changed)
    {
        return changed_.subscribe(std::move(changed));
    }

private:
    std::vector<OnboardingStep> steps_;
    std::optional<std::string> storageKey_;
    int index_ = 0;
    int furthest_ = 0;
    base::Signal<> changed_;
};

} // namespace orvane
