#pragma once

#include "core/ai/LLMProvider.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class OnDeviceModel;
}

namespace lexora {

// Answers with the system's on-device language model: no network, no key. Each request gets a
// session of its own holding the request's system text; the model's cumulative snapshots become
// fragments. Fails with `AppleModelError`, `LLMError::rateLimited`/`refused`, the model's own
// error, or `base::Cancelled`.
class AppleModelProvider final : public LLMProvider {
public:
    explicit AppleModelProvider(std::string id = "apple",
                                std::shared_ptr<const platform::OnDeviceModel> model = nullptr);

    // Why the system's model cannot be used now, or nullopt when it can.
    static std::optional<std::string> unavailableReason();
    static std::optional<std::string> unavailableReason(const platform::OnDeviceModel& model);

    std::string id() const override { return id_; }
    base::AsyncStream<std::string> stream(const LLMRequest& request) const override;

private:
    std::string id_;
    std::shared_ptr<const platform::OnDeviceModel> model_;
};

} // namespace lexora
