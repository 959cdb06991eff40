#pragma once

#include "platform/ondevice/OnDeviceModel.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::sim {

// An on-device model that answers every session from a script: the snapshots in order, then,
// with `waitForStop`, nothing more until the request is cancelled, then the scripted error if
// any (with `waitForStop`, in place of the cancellation, as a model may report one).
class ScriptedOnDeviceModel final : public OnDeviceModel {
public:
    struct Script {
        std::vector<std::string> snapshots{};
        std::optional<OnDeviceError> error{};
        bool waitForStop = false;
    };
    struct Recorded {
        std::string instructions;
        std::string prompt;
        bool stopped = false; // the request was cancelled while the session answered
    };

    void setAvailability(OnDeviceAvailability availability);
    void setScript(Script script);
    std::vector<Recorded> sessions() const;

    OnDeviceAvailability availability() const override;
    std::unique_ptr<OnDeviceSession> makeSession(const std::string& instructions) const override;

private:
    class Session;

    mutable std::mutex mutex_;
    OnDeviceAvailability availability_ = OnDeviceAvailability::available;
    Script script_;
    mutable std::vector<Recorded> sessions_;
};

} // namespace platform::sim
