#pragma once

#include "base/Observable.h"
#include "kit/settings_ui/PillButton.h"

#include <functional>

namespace orvane {

class OnboardingFlow;

// The first-run window's default button: "Next" on every step but the last (disabled while the
// next step may not be opened), "Done" on the last, which forgets the stored step and finishes.
class OnboardingNextButton : public PillButton {
public:
    OnboardingNextButton(OnboardingFlow& flow, std::function<void()> onFinish, QWidget* parent = nullptr);

    bool isDone() const;

private:
    void update();
    void activate();

    OnboardingFlow& flow_;
    std::function<void()> onFinish_;
    base::Subscription subscription_;
};

} // namespace orvane
