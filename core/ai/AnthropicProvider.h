#pragma once

#include "core/ai/LLMProvider.h"
#include "core/ai/RemoteModel.h"

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace lexora {

// The cloud Messages-API client: streams one answer per request as server-sent events turned
// into fragments, and fetches the service's model list page by page. The key is read through
// `apiKey` at the start of every call and never kept.
class AnthropicProvider final : public LLMProvider {
public:
    // Reads the current API key; callable from any thread.
    using KeySource = std::function<std::optional<std::string>()>;

    // How requests of this provider are carried.
    struct Session {
        // A transfer fails when no byte arrives for this long.
        std::chrono::milliseconds idleTimeout{std::chrono::seconds(90)};
        std::chrono::milliseconds connectTimeout{std::chrono::seconds(15)};
    };

    static constexpr const char* defaultModel = "latest:opus";
    static const Session& sharedSession();
    // The service's Messages and model-list addresses, from the build configuration.
    static std::string defaultEndpoint();
    static std::string defaultModelsEndpoint();

    explicit AnthropicProvider(KeySource apiKey, Session session = sharedSession(),
                               std::string endpoint = defaultEndpoint(),
                               std::string modelsEndpoint = defaultModelsEndpoint());

    std::string id() const override { return "anthropic"; }
    // Fails with `LLMError`, or `base::Cancelled` once the stream is dropped or cancelled.
    base::AsyncStream<std::string> stream(const LLMRequest& request) const override;

    // Every model of the service's list, in the order received. Blocks: run it off the main
    // thread. Fails with `LLMError`, or `base::Cancelled` when `stop` is requested.
    std::vector<RemoteModel> listModels(std::stop_token stop = {}) const;

private:
    // Performs one streamed request on the calling thread, handing each fragment to `onText`.
    void run(const LLMRequest& request, const std::function<void(std::string)>& onText,
             std::stop_token stop) const;
    std::string readKey() const;

    KeySource apiKey_;
    Session session_;
    std::string endpoint_;
    std::string modelsEndpoint_;
};

} // namespace lexora
