#pragma once

#include "base/MainLoop.h"
#include "base/Observable.h"

#include <chrono>
#include <functional>
#include <memory>

namespace lexora {

class SwitcherTap;
class TapGate;

// Holds the user's keys on the keyboard tap while a piece of work of ours types (a snippet's
// expansion), when the switcher is not running to hold them, and plays them after it in order.
// The tap is installed only from the work's start until everything held has been played again,
// each time with a fresh gate. Main thread.
class KeyHold {
public:
    using Done = std::function<void()>;
    using Work = std::function<void(Done done)>;
    // A key played again that never comes back keeps the tap no longer than this after the work.
    static constexpr auto kSettleLimit = std::chrono::seconds(1);

    explicit KeyHold(std::unique_ptr<SwitcherTap> tap);
    ~KeyHold();
    KeyHold(const KeyHold&) = delete;
    KeyHold& operator=(const KeyHold&) = delete;

    // Runs `work`, which calls `done` once, with the keys held; false, and nothing runs, when the
    // tap cannot start or another work is running. `patience`: how much longer than a fix the work
    // may hold a key.
    bool run(Work work, std::chrono::milliseconds patience = std::chrono::milliseconds(0));
    // The work took a step: the keys held wait from now as from its start.
    void goesOn();
    // The tap is installed.
    bool isActive() const { return gate_ != nullptr; }

private:
    bool startTap();
    void finish();
    // After each event the tap saw: plays what may go now, and ends once all is played.
    void catchUp();
    void stopTap();

    std::unique_ptr<SwitcherTap> tap_;
    std::shared_ptr<TapGate> gate_;
    base::Subscription gateChanged_;
    std::unique_ptr<base::Timer> settle_;
    bool working_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
