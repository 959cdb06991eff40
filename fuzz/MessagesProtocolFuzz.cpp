// What the cloud service sends: event-stream lines, error bodies and pages of the model list.

#include "core/ai/MessagesProtocol.h"
#include "fuzz/Fuzzing.h"

#include "base/Json.h"
#include "base/Text.h"

namespace MP = lexora::MessagesProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view input = fuzz::bytes(data, size);

    // The stream arrives in lines; each data line is one event.
    for (auto line : fuzz::parts(input, 64)) {
        auto payload = MP::dataPayload(line);
        if (!payload)
            continue;
        // The payload is what remains of a line without its field name, so it has to be shorter
        // than the line.
        fuzz::check(payload->size() < line.size(), "a payload as long as its line");
        // An LLMError is an accepted answer to a malformed event; other exceptions leave the
        // harness and end the run.
        try {
            auto step = MP::interpret(*payload);
            if (step.kind != MP::StreamStep::Kind::text)
                fuzz::check(step.text.empty(), "text on a step that carries none");
        } catch (const lexora::LLMError&) {
        }
    }

    // Any text the service streams comes out as sent.
    std::string sent = fuzz::desktopText(input);
    // The event is built as JSON, not pasted together, so that quotes, backslashes and control
    // characters in the text are escaped here and must be undone by the parser. The text is
    // repaired first because JSON strings hold valid Unicode.
    base::Json delta = {
        {"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", sent}}}};
    // There is no try block here: this event is well formed, so an LLMError would be wrong and
    // ends the run.
    auto step = MP::interpret(base::dumpJson(delta));
    fuzz::check(
        step.kind == MP::StreamStep::Kind::text && step.text == sent, "streamed text changed on the way");

    // The error body is the raw input, which may not be UTF-8, yet both texts made from it must
    // be. Success codes are included, so the function has to cope with them too.
    for (int status : {200, 201, 400, 401, 429, 500, 529}) {
        lexora::LLMError error = MP::httpError(status, input);
        fuzz::check(base::isValidUtf8(error.message()), "an error message that is no valid UTF-8");
        fuzz::check(
            base::isValidUtf8(error.errorDescription()), "an error description that is no valid UTF-8");
    }

    // Either the page decodes or it fails as a bad response; another LLMError kind, such as one
    // meant for a failed connection, is not accepted.
    try {
        MP::decodeModelsPage(input);
    } catch (const lexora::LLMError& error) {
        fuzz::check(error.kind() == lexora::LLMError::Case::badResponse, "a models page failing otherwise");
    }

    // Input that is no date gives nothing and passes. A date that is read must lie within about
    // 295 years on either side of the clock's epoch.
    if (auto date = MP::parseInternetDate(input)) {
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count();
        fuzz::check(seconds > -9'300'000'000LL && seconds < 9'300'000'000LL, "a date beyond the clock");
    }
    return 0;
}
