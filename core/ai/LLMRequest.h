#pragma once

#include <cstdint>
#include <string>

namespace lexora {

// One request to a language-model provider.
struct LLMRequest {
    std::string model;  // model id, a "latest:" alias, or "apple-on-device"
    std::string system; // instructions
    std::string user;   // the single user message
    int64_t maxTokens = 0;

    bool operator==(const LLMRequest&) const = default;
};

} // namespace lexora
