#pragma once

#include "platform/ondevice/OnDeviceModel.h"

namespace platform {

// Linux offers no on-device system language model: always `frameworkMissing`.
class AbsentOnDeviceModel final : public OnDeviceModel {
public:
    OnDeviceAvailability availability() const override { return OnDeviceAvailability::frameworkMissing; }
    // Throws `OnDeviceError` (`other`): there is nothing to talk to.
    std::unique_ptr<OnDeviceSession> makeSession(const std::string& instructions) const override;
};

} // namespace platform
