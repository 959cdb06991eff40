/*
 * Chooses between two providers by comparing the request's model id with one constant;
 * `anthropic_` is dereferenced unchecked, so it must not be null once a cloud model is requested.
 */
#include "app/runtime/RoutingProvider.h"

namespace lexora {

RoutingProvider::RoutingProvider(std::shared_ptr<const LLMProvider> anthropic, AppleModelProvider apple,
                                 std::string id)
    : id_(std::move(id)), anthropic_(std::move(anthropic)), apple_(std::move(apple))
{
}

base::AsyncStream<std::string> RoutingProvider::stream(const LLMRequest& request) const
{
    if (request.model == kOnDeviceModelID)
        return apple_.stream(request);
    return anthropic_->stream(request);
}

} // namespace lexora
