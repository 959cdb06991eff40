#pragma once

#include "base/Error.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace platform {

// Whether the system's on-device language model can answer now.
enum class OnDeviceAvailability {
    available,
    frameworkMissing, // the system has no on-device model at all
    deviceNotEligible,
    intelligenceNotEnabled,
    modelNotReady,
    otherReason,
};

// A failure of the on-device model while it answers. `what()` is the system's own description.
class OnDeviceError : public base::Error {
public:
    enum class Kind {
        contextSizeExceeded,
        assetsUnavailable,
        guardrailViolation,
        refusal,
        unsupportedLanguageOrLocale,
        rateLimited,
        concurrentRequests,
        other,
    };

    OnDeviceError(Kind kind, std::string description) : base::Error(std::move(description)), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// One conversation that holds only its instructions.
class OnDeviceSession {
public:
    virtual ~OnDeviceSession() = default;

    // Answers `prompt` with the system's default generation options, handing cumulative
    // snapshots (each the whole answer so far) to `onSnapshot` on the calling thread. Blocks until
    // the answer is complete. Throws `OnDeviceError`, or `base::Cancelled` once `stop` is requested;
    // what `onSnapshot` throws ends the answer and passes on.
    virtual void streamResponse(const std::string& prompt,
                                const std::function<void(const std::string& snapshot)>& onSnapshot,
                                std::stop_token stop) = 0;
};

// The system's on-device language model. Safe to use from any thread.
class OnDeviceModel {
public:
    virtual ~OnDeviceModel() = default;

    // Read anew at each call.
    virtual OnDeviceAvailability availability() const = 0;
    // A fresh session with these instructions and no tools.
    virtual std::unique_ptr<OnDeviceSession> makeSession(const std::string& instructions) const = 0;
};

// The model of the system this program runs on.
std::shared_ptr<const OnDeviceModel> systemOnDeviceModel();

} // namespace platform
