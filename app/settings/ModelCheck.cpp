#include "app/settings/ModelCheck.h"

#include "base/Text.h"
#include "core/ai/LLMProvider.h"

namespace lexora {

namespace {
constexpr const char* kSystem = "Reply with exactly: OK";
constexpr const char* kUser = "ping";
constexpr int64_t kMaxTokens = 1000;
} // namespace

ModelCheck::ModelCheck(std::shared_ptr<const LLMProvider> provider)
    : provider_(std::move(provider))
{
}

void ModelCheck::start(const std::string& modelID, std::function<void(const std::string&)> done)
{
    if (isRunning())
        return;
    answer_.clear();
    stream_.emplace(provider_->stream(request(modelID)));
    // The callbacks belong to the stream, which this object owns: once it is gone they never run.
    stream_->subscribe([this](std::string fragment) { answer_ += fragment; },
        [this, done = std::move(done)](std::exception_ptr error) {
            std::string line = error ? failureLine(error) : successLine(answer_);
            // Safe while this very call is being delivered: delivery holds its own copies.
            stream_.reset();
            done(line);
        });
}

LLMRequest ModelCheck::request(const std::string& modelID) { return {modelID, kSystem, kUser, kMaxTokens}; }

std::string ModelCheck::successLine(std::string_view answer)
{
    return kSuccessPrefix + std::string(base::trimmed(answer));
}

std::string ModelCheck::failureLine(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return kFailurePrefix + std::string(failure.what());
    } catch (...) {
        return kFailurePrefix + std::string("Неизвестная ошибка");
    }
}

} // namespace lexora
