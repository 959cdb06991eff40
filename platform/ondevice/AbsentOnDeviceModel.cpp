/*
 * Asking for a session throws, and one stateless model is shared by the whole process.
 */
#include "platform/ondevice/AbsentOnDeviceModel.h"

namespace platform {

std::unique_ptr<OnDeviceSession> AbsentOnDeviceModel::makeSession(const std::string&) const
{
    throw OnDeviceError(OnDeviceError::Kind::other, "no on-device language model on this system");
}

std::shared_ptr<const OnDeviceModel> systemOnDeviceModel()
{
    // Built on the first call, which C++ makes thread-safe.
    static const auto model = std::make_shared<const AbsentOnDeviceModel>();
    return model;
}

} // namespace platform
