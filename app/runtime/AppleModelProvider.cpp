/*
 * Adapts the on-device model to the application's stream of text fragments. `stream` checks
 * availability, opens a session and turns the growing snapshots into the pieces added since the
 * last one. Failures of the model pass through `map`, which gives them the application's own error
 * types. Each stream has its own session and its own record of the last snapshot.
 */
#include "app/runtime/AppleModelProvider.h"

#include "app/runtime/AppleModelError.h"
#include "core/ai/LLMError.h"
#include "platform/ondevice/OnDeviceModel.h"

namespace lexora {

namespace {

constexpr const char* kUnavailableHere = "Недоступна в этой системе.";
constexpr const char* kModelLoading = "Модель на устройстве ещё загружается. Попробуй через несколько минут.";

// The error the stream reports for a failure of the model.
std::exception_ptr map(const platform::OnDeviceError& error)
{
    using Kind = platform::OnDeviceError::Kind;
    // Refusals and rate limits become the general `LLMError`, so callers treat them as they would
    // the cloud's. The kinds with their own sentence become `AppleModelError`.
    switch (error.kind()) {
    case Kind::contextSizeExceeded:
        return std::make_exception_ptr(AppleModelError::tooLong());
    case Kind::assetsUnavailable:
        return std::make_exception_ptr(AppleModelError::unavailable(kModelLoading));
    case Kind::guardrailViolation:
    case Kind::refusal:
        return std::make_exception_ptr(LLMError::refused());
    case Kind::unsupportedLanguageOrLocale:
        return std::make_exception_ptr(AppleModelError::language());
    case Kind::rateLimited:
    case Kind::concurrentRequests:
        return std::make_exception_ptr(LLMError::rateLimited());
    case Kind::other:
        break;
    }
    // An unclassified failure keeps its type and message.
    return std::make_exception_ptr(error);
}

} // namespace

// A null model selects the system's own; passing one lets a caller supply another implementation.
AppleModelProvider::AppleModelProvider(std::string id, std::shared_ptr<const platform::OnDeviceModel> model)
    : id_(std::move(id)), model_(model ? std::move(model) : platform::systemOnDeviceModel())
{
}

std::optional<std::string> AppleModelProvider::unavailableReason()
{
    return unavailableReason(*platform::systemOnDeviceModel());
}

std::optional<std::string> AppleModelProvider::unavailableReason(const platform::OnDeviceModel& model)
{
    using platform::OnDeviceAvailability;
    // Each known state has its own sentence, and nullopt means the model can be used. The last
    // return serves `otherReason`.
    switch (model.availability()) {
    case OnDeviceAvailability::available:
        return std::nullopt;
    case OnDeviceAvailability::frameworkMissing:
        return kUnavailableHere;
    case OnDeviceAvailability::deviceNotEligible:
        return "Этот компьютер не поддерживает модель на устройстве.";
    case OnDeviceAvailability::intelligenceNotEnabled:
        return "Модель на устройстве выключена в настройках системы.";
    case OnDeviceAvailability::modelNotReady:
        return kModelLoading;
    case OnDeviceAvailability::otherReason:
        break;
    }
    return "Модель на устройстве сейчас недоступна.";
}

base::AsyncStream<std::string> AppleModelProvider::stream(const LLMRequest& request) const
{
    // The lambda holds the model by shared ownership and the request by value, so the stream does
    // not depend on the provider or the caller's request staying alive.
    return base::AsyncStream<std::string>::launch(
        [model = model_, request](base::AsyncStream<std::string>::Producer& producer) {
            // Checked at the start of every stream, as availability can change between requests.
            // The throw lies outside the `try`, so `map` does not see it.
            if (auto reason = unavailableReason(*model))
                throw AppleModelError::unavailable(*reason);
            try {
                // The request's model and token limit mean nothing to the on-device model.
                auto session = model->makeSession(request.system);
                std::string previous;
                session->streamResponse(
                    request.user,
                    [&](const std::string& snapshot) {
                        // Cancellation leaves the callback as an exception, before another
                        // fragment is produced.
                        producer.throwIfCancelled();
                        // A snapshot that does not extend the last one revised it: nothing to add.
                        if (snapshot.size() > previous.size() && snapshot.starts_with(previous))
                            producer.yield(snapshot.substr(previous.size()));
                        // Snapshots hold the whole answer so far: after "Hel", the snapshot
                        // "Hello" yields "lo". Recording it even when nothing was yielded makes
                        // the next comparison start from the newest text.
                        previous = snapshot;
                    },
                    producer.stopToken());
            } catch (const platform::OnDeviceError& error) {
                // The model may report its own failure for an answer the consumer abandoned.
                producer.throwIfCancelled();
                std::rethrow_exception(map(error));
            }
        });
}

} // namespace lexora
