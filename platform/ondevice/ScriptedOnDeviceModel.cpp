/*
 * Each new session takes a copy of the script set at that moment and a slot in the model's list of
 * records, which it fills in while it answers. Changing the script later leaves existing sessions
 * alone. One mutex guards the model's state, and sessions refer back to the model, so it must
 * outlive them.
 */
#include "platform/ondevice/ScriptedOnDeviceModel.h"

#include <condition_variable>

namespace platform::sim {

class ScriptedOnDeviceModel::Session final : public OnDeviceSession {
public:
    // An index and not a reference, because `sessions_` may move its elements when it grows.
    Session(const ScriptedOnDeviceModel& model, size_t index, Script script)
        : model_(model), index_(index), script_(std::move(script))
    {
    }

    void streamResponse(const std::string& prompt, const std::function<void(const std::string&)>& onSnapshot,
                        std::stop_token stop) override
    {
        record([&](Recorded& recorded) { recorded.prompt = prompt; });
        // The stop is looked at before each snapshot, not after the last: without `waitForStop`, a
        // stop requested during the last `onSnapshot` goes unnoticed and the answer ends normally.
        for (const std::string& snapshot : script_.snapshots) {
            if (stop.stop_requested())
                return cancelled();
            onSnapshot(snapshot);
        }
        if (script_.waitForStop) {
            std::mutex mutex;
            std::condition_variable_any woken;
            std::unique_lock lock(mutex);
            // The predicate is never true, so only a stop request ends this wait, at once if it
            // was already made.
            woken.wait(lock, stop, [] { return false; });
            if (!script_.error)
                cancelled();
            record([](Recorded& recorded) { recorded.stopped = true; });
        }
        if (script_.error)
            throw *script_.error;
    }

private:
    template <class Fn>
    void record(Fn change)
    {
        // Held only for the change, so `onSnapshot` runs unlocked and may call `sessions()`.
        std::lock_guard lock(model_.mutex_);
        change(model_.sessions_[index_]);
    }

    [[noreturn]] void cancelled()
    {
        record([](Recorded& recorded) { recorded.stopped = true; });
        throw base::Cancelled();
    }

    const ScriptedOnDeviceModel& model_;
    size_t index_;
    Script script_;
};

void ScriptedOnDeviceModel::setAvailability(OnDeviceAvailability availability)
{
    std::lock_guard lock(mutex_);
    availability_ = availability;
}

void ScriptedOnDeviceModel::setScript(Script script)
{
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

std::vector<ScriptedOnDeviceModel::Recorded> ScriptedOnDeviceModel::sessions() const
{
    std::lock_guard lock(mutex_);
    return sessions_;
}

OnDeviceAvailability ScriptedOnDeviceModel::availability() const
{
    std::lock_guard lock(mutex_);
    return availability_;
}

std::unique_ptr<OnDeviceSession> ScriptedOnDeviceModel::makeSession(const std::string& instructions) const
{
    std::lock_guard lock(mutex_);
    sessions_.push_back(Recorded{instructions, {}, false});
    return std::make_unique<Session>(*this, sessions_.size() - 1, script_);
}

} // namespace platform::sim
