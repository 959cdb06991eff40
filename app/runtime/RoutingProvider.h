#pragma once

#include "app/runtime/AppleModelProvider.h"
#include "core/ai/LLMProvider.h"

#include <memory>
#include <string>

namespace lexora {

// The one provider the application talks to: "apple-on-device" goes to the on-device model,
// every other model id to the cloud side, the request unchanged.
class RoutingProvider final : public LLMProvider {
public:
    static constexpr const char* kOnDeviceModelID = "apple-on-device";

    RoutingProvider(std::shared_ptr<const LLMProvider> anthropic, AppleModelProvider apple,
                    std::string id = "router");

    std::string id() const override { return id_; }
    base::AsyncStream<std::string> stream(const LLMRequest& request) const override;

    const std::shared_ptr<const LLMProvider>& anthropic() const { return anthropic_; }
    const AppleModelProvider& apple() const { return apple_; }

private:
    std::string id_;
    std::shared_ptr<const LLMProvider> anthropic_;
    AppleModelProvider apple_;
};

} // namespace lexora
