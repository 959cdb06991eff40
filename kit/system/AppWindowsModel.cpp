/*
 * Keeps the application in regular mode while a window is open or a hold is taken, and returns it
 * to accessory mode when the last of both goes. Showing a window tracks it, orders it front at
 * once and posts an activation, which then runs as a chain of timed steps. The model owns each
 * activation until its last step removes it, and a window that closes meanwhile is taken out of
 * those still waiting.
 */
#include "kit/system/AppWindowsModel.h"

namespace orvane {

// One run of the activation steps; each wait is a timer on the main loop.
class AppWindowsModel::Activation {
public:
    Activation(AppWindowsModel& model, std::shared_ptr<ModeWindow> window, std::function<void()> done)
        : model_(model)
        , window_(std::move(window))
        , done_(std::move(done))
    {
    }

    // A window closed while the activation waits is gone for it, as a released window would be:
    // ordering it front again would reopen it untracked.
    void windowClosed(const void* identity)
    {
        if (window_ && window_->identity() == identity)
            window_.reset();
    }

    void start()
    {
        ApplicationControl& control = model_.control_;
        // Only a real change of policy costs the first wait. From accessory mode with a forced
        // activation the waits add up to 100 + 150 + 100 = 350 ms; in regular mode with a prompt
        // activation only the 150 remain.
        if (control.activationPolicy() != ActivationPolicy::regular) {
            control.setActivationPolicy(ActivationPolicy::regular);
            wait(kPolicyChangeWait, [this] { activate(); });
        } else {
            activate();
        }
    }

private:
    void activate()
    {
        model_.control_.activate(window_.get());
        wait(kActivationWait, [this] { forceIfInactive(); });
    }

    void forceIfInactive()
    {
        ApplicationControl& control = model_.control_;
        if (control.isActive()) {
            orderFront();
            return;
        }
        // Without a forced activation on this window system the step only waits.
        control.forceActivate(window_.get());
        wait(kForcedActivationWait, [this] { orderFront(); });
    }

    void orderFront()
    {
        if (window_ && window_->exists())
            window_->makeKeyAndOrderFront();
        // The callback and the model are moved to locals because finished destroys this object; no
        // member may be used after it.
        auto done = std::move(done_);
        AppWindowsModel& model = model_;
        model.finished(this); // destroys this
        if (done)
            done();
    }

    void wait(std::chrono::milliseconds delay, std::function<void()> next)
    {
        timer_ = base::mainLoop().postAfter(delay, std::move(next));
    }

    AppWindowsModel& model_;
    std::shared_ptr<ModeWindow> window_;
    std::function<void()> done_;
    std::unique_ptr<base::Timer> timer_;
};

AppWindowsModel::AppWindowsModel(ApplicationControl& control)
    : control_(control)
{
}

AppWindowsModel::~AppWindowsModel() = default;

void AppWindowsModel::show(std::shared_ptr<ModeWindow> window)
{
    track(window);
    control_.setActivationPolicy(ActivationPolicy::regular);
    window->makeKeyAndOrderFront();
    // The caller does not wait for the activation.
    base::mainLoop().post([this, window = std::move(window)]() mutable { activate(std::move(window)); });
}

void AppWindowsModel::track(const std::shared_ptr<ModeWindow>& window)
{
    const void* identity = window->identity();
    // Showing a tracked window again keeps its first observer, so one close is not reported twice.
    if (open_.contains(identity))
        return;
    auto& observer = open_[identity];
    observer = window->observeClose([this, identity] { closed(identity); });
}

// Windows match by identity, so a fresh wrapper around the same window will do.
void AppWindowsModel::untrack(const ModeWindow& window) { closed(window.identity()); }

void AppWindowsModel::closed(const void* identity)
{
    // A window may be hidden and later destroyed, reporting twice; the second report finds no
    // entry and changes nothing.
    auto it = open_.find(identity);
    if (it == open_.end())
        return;
    // The observer may be the caller: keep its handle alive until this returns.
    base::Subscription observer = std::move(it->second);
    // Erased before the test below, so that the closing window no longer counts as open.
    open_.erase(it);
    for (auto& activation : activations_)
        activation->windowClosed(identity);
    if (open_.empty() && holds_ == 0) {
        control_.setActivationPolicy(ActivationPolicy::accessory);
        if (hidesAppWhenLastCloses)
            control_.hide();
    }
}

void AppWindowsModel::activate(std::shared_ptr<ModeWindow> window, std::function<void()> done)
{
    // Activations may overlap; a new one does not cancel those already waiting.
    activations_.push_back(std::make_unique<Activation>(*this, std::move(window), std::move(done)));
    activations_.back()->start();
}

void AppWindowsModel::finished(Activation* activation)
{
    activations_.remove_if([activation](const auto& running) { return running.get() == activation; });
}

void AppWindowsModel::shutDown()
{
    // The callbacks of activations dropped here are not called.
    activations_.clear();
    // The entries stay with emptied handles, so hasOpenWindows answers as before and no policy
    // change follows.
    for (auto& [identity, observer] : open_)
        observer.reset();
}

void AppWindowsModel::hold()
{
    ++holds_;
    control_.setActivationPolicy(ActivationPolicy::regular);
}

void AppWindowsModel::release()
{
    // A surplus release is ignored, which keeps the counter from going negative.
    if (holds_ == 0)
        return;
    --holds_;
    if (holds_ == 0 && open_.empty()) {
        control_.setActivationPolicy(ActivationPolicy::accessory);
        if (hidesAppWhenLastCloses)
            control_.hide();
    }
}

void AppWindowsModel::returnToMenuBarIfIdle()
{
    // Unlike the last close or release, this changes only the policy and hides nothing.
    if (isIdle())
        control_.setActivationPolicy(ActivationPolicy::accessory);
}

} // namespace orvane
