#pragma once

#include "base/MainLoop.h"
#include "base/Observable.h"

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>

namespace orvane {

// An ordinary window as the mode switch sees it. The identity compares objects, not values.
class ModeWindow {
public:
    virtual ~ModeWindow() = default;
    virtual const void* identity() const = 0;
    // False once the window object is gone.
    virtual bool exists() const = 0;
    virtual void makeKeyAndOrderFront() = 0;
    // Calls `closed` when the window closes; dropping the handle stops watching.
    [[nodiscard]] virtual base::Subscription observeClose(std::function<void()> closed) = 0;
};

enum class ActivationPolicy { regular, accessory };

// What the mode switch does to the application as a whole.
class ApplicationControl {
public:
    virtual ~ApplicationControl() = default;
    virtual ActivationPolicy activationPolicy() const = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    // Cooperative activation; `window` is the window the activation is for, if any.
    virtual void activate(ModeWindow* window) = 0;
    virtual bool isActive() const = 0;
    // The forced activation, where the window system offers one; false when it does not.
    virtual bool forceActivate(ModeWindow* window) = 0;
    // Hides the application's ordinary windows and lets another application become active.
    virtual void hide() = 0;
};

// The rules of the switch between menu-bar mode and regular mode: a set of tracked windows, a
// hold counter and the activation steps with their waits. Main thread only.
class AppWindowsModel {
public:
    static constexpr auto kPolicyChangeWait = std::chrono::milliseconds(100);
    static constexpr auto kActivationWait = std::chrono::milliseconds(150);
    static constexpr auto kForcedActivationWait = std::chrono::milliseconds(100);

    explicit AppWindowsModel(ApplicationControl& control);
    ~AppWindowsModel();

    bool hidesAppWhenLastCloses = true;

    void show(std::shared_ptr<ModeWindow> window);
    void track(const std::shared_ptr<ModeWindow>& window);
    void untrack(const ModeWindow& window);
    // Runs the activation steps; `done` is called after the last one. `window` may be null.
    void activate(std::shared_ptr<ModeWindow> window, std::function<void()> done = {});
    void hold();
    void release();
    void returnToMenuBarIfIdle();

    // Drops the running activations and the close observers, keeping the rules' state: for the
    // end of the process, before the window system goes.
    void shutDown();

    bool hasOpenWindows() const { return !open_.empty(); }
    bool isIdle() const { return open_.empty() && holds_ == 0; }
    int holds() const { return holds_; }

private:
    class Activation;
    void closed(const void* identity);
    void finished(Activation* activation);

    ApplicationControl& control_;
    std::map<const void*, base::Subscription> open_;
    int holds_ = 0;
    std::list<std::unique_ptr<Activation>> activations_;
};

} // namespace orvane
