#pragma once

#include "core/ai/LLMError.h"
#include "core/ai/RemoteModel.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The wire format of the cloud Messages service: server-sent events of a streamed answer,
// error bodies and pages of the model list. Pure functions, so the client stays about transfer.
namespace lexora::MessagesProtocol {

// What one server-sent event means for the answer.
struct StreamStep {
    enum class Kind { text, stop, ignore };
    Kind kind = Kind::ignore;
    std::string text;

    bool operator==(const StreamStep&) const = default;
};

// The payload of a "data:" line (one leading space removed), or nullopt for other lines.
std::optional<std::string_view> dataPayload(std::string_view line);
// Throws `LLMError` for error events and the refusal and max-tokens stop reasons.
StreamStep interpret(std::string_view payload);
// The error for a response whose status is not 200.
LLMError httpError(int status, std::string_view body);

struct ModelsPage {
    std::vector<RemoteModel> models;
    bool hasMore = false;
    std::optional<std::string> lastID;
};
// Throws `LLMError::badResponse("models list")` for a body of another shape.
ModelsPage decodeModelsPage(std::string_view body);

// An internet date-time ("2025-02-19T10:00:00Z", "…+03:00") without fractional seconds.
std::optional<std::chrono::system_clock::time_point> parseInternetDate(std::string_view text);

} // namespace lexora::MessagesProtocol
