#pragma once

#include "base/AsyncStream.h"
#include "core/ai/LLMRequest.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

class LLMProvider;

// One check of a model: a one-line request through the provider, its answer or its failure as
// the status line the pages show. Destroying the check drops the request, and nothing is
// reported after that. Main thread.
class ModelCheck {
public:
    static constexpr const char* kSuccessPrefix = "✅ Работает. Ответ модели: ";
    static constexpr const char* kFailurePrefix = "❌ ";

    explicit ModelCheck(std::shared_ptr<const LLMProvider> provider);

    // Starts a check of `modelID`; `done` gets the status line on the main loop. Ignored while
    // a check runs.
    void start(const std::string& modelID, std::function<void(const std::string&)> done);
    bool isRunning() const { return stream_.has_value(); }

    static LLMRequest request(const std::string& modelID);
    static std::string successLine(std::string_view answer);
    // The error's own user text: the core error types carry it.
    static std::string failureLine(std::exception_ptr error);

private:
    std::shared_ptr<const LLMProvider> provider_;
    std::optional<base::AsyncStream<std::string>> stream_;
    std::string answer_;
};

} // namespace lexora
