/*
 * Interprets what a Messages-API service sends back, without doing any transfer or keeping any
 * state. A line of a streamed answer passes through `dataPayload`, and the payload it yields
 * through `interpret`, which returns a text piece, a stop or an empty step, or throws an
 * `LLMError`. `httpError` turns a failed status and its body into an error to throw, and
 * `decodeModelsPage` reads one page of the model list, using `parseInternetDate` for the dates.
 */
#include "core/ai/MessagesProtocol.h"

#include "base/Json.h"
#include "base/Text.h"

namespace lexora::MessagesProtocol {

namespace {

constexpr std::string_view kDataPrefix = "data:";
constexpr size_t kErrorSnippetBytes = 300;

// The pointer leads into `json` and lives no longer than it. A missing key and a value of another
// type both give null.
const base::Json* objectAt(const base::Json& json, const char* key)
{
    auto found = json.find(key);
    return found != json.end() && found->is_object() ? &*found : nullptr;
}

// Accepts null so that lookups can be chained: a missing object from `objectAt` simply becomes a
// missing string.
const std::string* stringAt(const base::Json* json, const char* key)
{
    if (!json)
        return nullptr;
    auto found = json->find(key);
    return found != json->end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// Exactly `count` ASCII digits at `text[offset]`.
std::optional<int> digits(std::string_view text, size_t offset, size_t count)
{
    // Checked before any access, so a short text gives nullopt. Callers ask for at most four
    // digits, which keeps `value` far from overflow.
    if (offset + count > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = offset; i < offset + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

std::optional<std::string_view> dataPayload(std::string_view line)
{
    if (!line.starts_with(kDataPrefix))
        return std::nullopt;
    line.remove_prefix(kDataPrefix.size());
    // One space after the colon belongs to the format and any further one to the data, so "data:
    // x" and "data:x" both give "x".
    if (line.starts_with(' '))
        line.remove_prefix(1);
    return line;
}

StreamStep interpret(std::string_view payload)
{
    auto json = base::parseJson(payload);
    // A payload that is not a JSON object, or has no type, yields an empty step and does not end
    // the stream; event types unknown to this function end the same way.
    if (!json || !json->is_object())
        return {};
    const std::string* type = stringAt(&*json, "type");
    if (!type)
        return {};

    if (*type == "content_block_delta") {
        const base::Json* delta = objectAt(*json, "delta");
        const std::string* deltaType = stringAt(delta, "type");
        const std::string* text = stringAt(delta, "text");
        if (deltaType && *deltaType == "text_delta" && text)
            return {StreamStep::Kind::text, *text};
        return {};
    }
    // The stop reason comes after the text, so pieces of the answer may already have been handed
    // out when this throws. Any other reason, such as "end_turn", is a normal end.
    if (*type == "message_delta") {
        const std::string* reason = stringAt(objectAt(*json, "delta"), "stop_reason");
        if (reason && *reason == "refusal")
            throw LLMError::refused();
        if (reason && *reason == "max_tokens")
            throw LLMError::truncated();
        return {};
    }
    if (*type == "message_stop")
        return {StreamStep::Kind::stop, {}};
    // A failure can also arrive as an event inside a stream that began well, where the HTTP status
    // no longer tells of it. Without a readable message the whole payload becomes the message.
    if (*type == "error") {
        const base::Json* error = objectAt(*json, "error");
        const std::string* errorType = stringAt(error, "type");
        if (errorType && *errorType == "overloaded_error")
            throw LLMError::overloaded();
        if (errorType && *errorType == "rate_limit_error")
            throw LLMError::rateLimited();
        const std::string* message = stringAt(error, "message");
        throw LLMError::badResponse(message ? *message : std::string(payload));
    }
    return {};
}

LLMError httpError(int status, std::string_view body)
{
    std::string message;
    auto json = base::parseJson(body);
    // The service's own message is preferred. Otherwise the first 300 bytes of the body serve,
    // repaired after the cut because it may fall inside a multi-byte character.
    const std::string* jsonMessage = json && json->is_object() ? stringAt(objectAt(*json, "error"), "message") : nullptr;
    if (jsonMessage)
        message = *jsonMessage;
    else
        message = base::repairUtf8(body.substr(0, std::min(body.size(), kErrorSnippetBytes)));

    // Only the default case keeps the message; the named statuses have fixed sentences.
    switch (status) {
    case 401:
    case 403:
        return LLMError::unauthorized();
    case 429:
        return LLMError::rateLimited();
    case 503:
    case 529:
        return LLMError::overloaded();
    default:
        return LLMError::http(status, std::move(message));
    }
}

ModelsPage decodeModelsPage(std::string_view body)
{
    auto json = base::parseJson(body);
    if (!json || !json->is_object())
        throw LLMError::badResponse("models list");
    auto data = json->find("data");
    if (data == json->end() || !data->is_array())
        throw LLMError::badResponse("models list");

    ModelsPage page;
    for (const base::Json& element : *data) {
        // An element that is not an object fails the whole page, while an object without a string
        // id is merely left out.
        if (!element.is_object())
            throw LLMError::badResponse("models list");
        const std::string* id = stringAt(&element, "id");
        if (!id)
            continue;
        const std::string* name = stringAt(&element, "display_name");
        const std::string* created = stringAt(&element, "created_at");
        // A missing name falls back to the id, and a missing or unreadable date leaves the date
        // empty; neither costs the model its place in the list.
        page.models.push_back(RemoteModel{
            *id,
            name ? *name : *id,
            created ? parseInternetDate(*created) : std::nullopt,
        });
    }
    base::readKey(*json, "has_more", page.hasMore);
    base::readKey(*json, "last_id", page.lastID);
    return page;
}

std::optional<std::chrono::system_clock::time_point> parseInternetDate(std::string_view text)
{
    using namespace std::chrono;
    // yyyy-MM-ddTHH:mm:ss then "Z" or ±HH:mm.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    auto year = digits(text, 0, 4);
    auto month = digits(text, 5, 2);
    auto day = digits(text, 8, 2);
    auto hour = digits(text, 11, 2);
    auto minute = digits(text, 14, 2);
    auto second = digits(text, 17, 2);
    // A leap second, written as 60, is refused too.
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    // The clock counts nanoseconds from 1970 and ends in 1677 and 2262; further dates would overflow.
    if (*year < 1678 || *year > 2261)
        return std::nullopt;
    year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                        std::chrono::day(static_cast<unsigned>(*day))};
    // Turns down dates the calendar does not have, such as month 13 or 30 February.
    if (!date.ok())
        return std::nullopt;

    // Everything after the seconds has to be the zone, so a time with fractional seconds such as
    // "12:00:00.5Z" gives nullopt.
    std::string_view zone = text.substr(19);
    minutes offset{0};
    if (zone != "Z") {
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':')
            return std::nullopt;
        auto zoneHours = digits(zone, 1, 2);
        auto zoneMinutes = digits(zone, 4, 2);
        if (!zoneHours || !zoneMinutes || *zoneHours > 23 || *zoneMinutes > 59)
            return std::nullopt;
        offset = hours(*zoneHours) + minutes(*zoneMinutes);
        if (zone[0] == '-')
            offset = -offset;
    }
    // The offset says how far local time is ahead of UTC, so it is subtracted: 12:00 at +03:00
    // becomes 09:00, and at -03:00 it becomes 15:00.
    auto local = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second);
    return time_point_cast<system_clock::duration>(local - offset);
}

} // namespace lexora::MessagesProtocol
