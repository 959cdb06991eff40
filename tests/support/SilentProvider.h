#pragma once

#include "core/ai/LLMProvider.h"

namespace test {

// A language-model provider whose answers never come: for code that only needs one to exist.
class SilentProvider final : public lexora::LLMProvider {
public:
    std::string id() const override { return "injected"; }
    base::AsyncStream<std::string> stream(const lexora::LLMRequest&) const override
    {
        return base::AsyncStream<std::string>::launch([](auto&) {});
    }
};

} // namespace test
