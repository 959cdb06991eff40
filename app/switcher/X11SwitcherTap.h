#pragma once

#include "app/switcher/SwitcherTap.h"
#include "base/Observable.h"
#include "platform/events/X11InputThread.h"

#include <memory>

namespace lexora {

// The switcher's tap on the process's X11 input thread: the gate runs there for every event;
// while it holds, the hardware keyboards are grabbed, and held keys go back by XTest. Keys held
// past their deadline are played again by the input thread itself. Stopping leaves alone a tap
// installed after this one.
class X11SwitcherTap final : public SwitcherTap {
public:
    static constexpr const char* kNoTapNote
        = "Переключатель: перехват клавиатуры не создан (нет XInput 2, XTest или XKB?)";
    static constexpr const char* kDroppedNote
        = "Переключатель: удержанные нажатия отброшены — окна, где их набрали, больше нет";

    explicit X11SwitcherTap(platform::X11InputThread& thread);
    ~X11SwitcherTap() override;

    bool start(std::shared_ptr<TapGate> gate, Handler handler) override;
    void stop() override;
    void replay(const std::vector<TapGate::HeldKey>& keys) override;
    void holdChanged() override;
    std::optional<uint64_t> holdFocus() const override { return thread_.holdFocus(); }
    void afterPendingEvents(std::function<void()> fn) override { thread_.afterPendingEvents(std::move(fn)); }

private:
    platform::X11InputThread& thread_;
    bool running_ = false;
    std::shared_ptr<TapGate> gate_;
    std::shared_ptr<platform::X11InputThread::Interceptor> interceptor_;
    base::Subscription lostWatch_;
};

} // namespace lexora
