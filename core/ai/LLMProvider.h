#pragma once

#include "base/AsyncStream.h"
#include "core/ai/LLMRequest.h"

#include <string>

namespace lexora {

// A language model that answers one request as a stream of fragments. `stream` returns at once;
// the work runs on a thread of its own, and dropping the stream cancels it. The stream ends
// normally when the answer is complete, or fails with one error (`LLMError`, a provider's own
// error, or `base::Cancelled`). Providers are immutable and may be shared between threads.
class LLMProvider {
public:
    virtual ~LLMProvider() = default;

    virtual std::string id() const = 0;
    // Each item is the next piece of the answer, not the text so far.
    virtual base::AsyncStream<std::string> stream(const LLMRequest& request) const = 0;
};

} // namespace lexora
