#pragma once

#include "base/MainLoop.h"

#include <memory>
#include <thread>

namespace base {

// The application's main loop: Qt's event loop on the thread that created it.
class QtMainLoop final : public MainLoop {
public:
    QtMainLoop();
    ~QtMainLoop() override;

    void post(std::function<void()> fn) override;
    std::unique_ptr<Timer> postAfter(std::chrono::milliseconds delay, std::function<void()> fn) override;
    std::chrono::steady_clock::time_point now() const override;
    std::chrono::system_clock::time_point wallNow() const override;
    bool isMainThread() const override;

private:
    class Runner;
    std::unique_ptr<Runner> runner_;
    std::thread::id thread_;
};

} // namespace base
