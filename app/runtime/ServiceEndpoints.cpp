/*
 * Builds the pair of service addresses, either from the provider's defaults or from a given root.
 */
#include "app/runtime/ServiceEndpoints.h"

#include "core/ai/AnthropicProvider.h"

namespace lexora {

ServiceEndpoints ServiceEndpoints::builtIn()
{
    return {AnthropicProvider::defaultEndpoint(), AnthropicProvider::defaultModelsEndpoint()};
}

ServiceEndpoints ServiceEndpoints::under(const std::string& root)
{
    // Plain joining: the root comes without a trailing slash.
    return {root + "/v1/messages", root + "/v1/models"};
}

} // namespace lexora
