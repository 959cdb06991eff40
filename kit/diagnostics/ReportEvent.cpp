/*
 * Turns an event into the JSON document that is stored and posted, and holds the base64 coding its
 * attachments need. ReportEvent::toJson builds the document from the top down, using stackJson
 * wherever a stack trace occurs, in exceptions, threads or the event itself. Optional fields
 * without a value and empty collections are left out, so a reader has to treat a missing key as
 * "not known" or "none". The functions share no changing state and work only on their arguments or
 * on the event they are called on.
 */
#include "kit/diagnostics/ReportEvent.h"

#include "base/DateFormat.h"

#include <array>

namespace orvane {
namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Leaves the key out when there is no value, rather than writing a null.
template <class T>
void putOptional(base::Json& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object[key] = *value;
}

base::Json stackJson(const ReportStackTrace& trace)
{
    base::Json frames = base::Json::array();
    for (const auto& frame : trace.frames) {
        // A frame with no known field still adds an empty object, so the number and order of
        // frames stay as they were captured.
        base::Json item = base::Json::object();
        putOptional(item, "function", frame.function);
        putOptional(item, "package", frame.package);
        putOptional(item, "filename", frame.fileName);
        putOptional(item, "instruction_addr", frame.instructionAddress);
        frames.push_back(std::move(item));
    }
    return base::Json{{"frames", std::move(frames)}};
}

} // namespace

std::string reportLevelName(ReportLevel level)
{
    switch (level) {
    case ReportLevel::info: return "info";
    case ReportLevel::warning: return "warning";
    case ReportLevel::error: return "error";
    case ReportLevel::fatal: return "fatal";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "error";
}

std::string base64Encode(std::string_view bytes)
{
    std::string out;
    // Every started group of three bytes takes four characters: 3 bytes give 4, 4 bytes give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t matter where char is signed: a byte of 0x80 or more would otherwise
        // spread its sign over the higher bits. "Man" becomes 0x4D616E, cut into 19, 22, 5 and 46,
        // which is "TWFu".
        uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0})
            out.push_back(kBase64[(n >> shift) & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes remain, and the missing ones count as zero bits: "M" gives "TQ==" and
        // "Ma" gives "TWE=".
        uint32_t n = uint8_t(bytes[i]) << 16;
        if (rest == 2)
            n |= uint8_t(bytes[i + 1]) << 8;
        out.push_back(kBase64[(n >> 18) & 63]);
        out.push_back(kBase64[(n >> 12) & 63]);
        out.push_back(rest == 2 ? kBase64[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// Lenient by design of the loop: characters outside the alphabet, "=" and line breaks among them,
// are skipped, and malformed input is not reported.
std::string base64Decode(std::string_view text)
{
    std::array<int, 256> value {};
    value.fill(-1);
    for (size_t i = 0; i < kBase64.size(); ++i)
        value[uint8_t(kBase64[i])] = int(i);
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v = value[uint8_t(c)];
        if (v < 0)
            continue;
        // Bits already put out are never cleared; they shift off the top, and the 0xFF mask below
        // hides them meanwhile. For "TQ==", 19 and 16 make 1232 with 12 bits held; shifted right
        // by 4 that is 77, "M", and the last 4 bits are dropped.
        buffer = (buffer << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The id, timestamp, platform, level, environment and release are written even when empty;
// everything after them depends on there being something to write.
base::Json ReportEvent::toJson() const
{
    base::Json json = base::Json::object();
    json["event_id"] = eventId;
    json["timestamp"] = base::iso8601(timestamp);
    json["platform"] = "native";
    json["level"] = reportLevelName(level);
    if (message)
        json["message"] = base::Json{{"formatted", *message}};
    // A user with none of its fields set still yields an empty "user" object.
    if (user) {
        base::Json item = base::Json::object();
        putOptional(item, "id", user->id);
        putOptional(item, "ip_address", user->ipAddress);
        putOptional(item, "email", user->email);
        putOptional(item, "username", user->username);
        json["user"] = std::move(item);
    }
    putOptional(json, "server_name", serverName);
    json["environment"] = environment;
    json["release"] = release;
    if (!fingerprint.empty())
        json["fingerprint"] = fingerprint;
    if (!tags.empty())
        json["tags"] = tags;
    if (extra)
        json["extra"] = *extra;
    if (!contexts.empty())
        json["contexts"] = contexts;
    if (!exceptions.empty()) {
        base::Json values = base::Json::array();
        for (const auto& exception : exceptions) {
            base::Json item{{"type", exception.type}};
            putOptional(item, "value", exception.value);
            if (exception.stacktrace)
                item["stacktrace"] = stackJson(*exception.stacktrace);
            values.push_back(std::move(item));
        }
        json["exception"] = base::Json{{"values", std::move(values)}};
    }
    if (!threads.empty()) {
        base::Json values = base::Json::array();
        for (const auto& thread : threads) {
            base::Json item{{"id", thread.id}, {"crashed", thread.crashed}};
            putOptional(item, "name", thread.name);
            if (thread.stacktrace)
                item["stacktrace"] = stackJson(*thread.stacktrace);
            values.push_back(std::move(item));
        }
        json["threads"] = base::Json{{"values", std::move(values)}};
    }
    if (stacktrace)
        json["stacktrace"] = stackJson(*stacktrace);
    if (!debugImages.empty()) {
        base::Json images = base::Json::array();
        for (const auto& image : debugImages) {
            base::Json item{{"type", "elf"}, {"image_addr", image.imageAddress}};
            putOptional(item, "code_file", image.codeFile);
            images.push_back(std::move(item));
        }
        json["debug_meta"] = base::Json{{"images", std::move(images)}};
    }
    if (!breadcrumbs.empty()) {
        base::Json values = base::Json::array();
        for (const auto& crumb : breadcrumbs) {
            base::Json item{{"timestamp", base::iso8601(crumb.timestamp)},
                            {"level", reportLevelName(crumb.level)},
                            {"category", crumb.category}};
            putOptional(item, "message", crumb.message);
            values.push_back(std::move(item));
        }
        json["breadcrumbs"] = base::Json{{"values", std::move(values)}};
    }
    if (!attachments.empty()) {
        base::Json values = base::Json::array();
        // Unlike the exceptions, threads and breadcrumbs, attachments form a bare array without a
        // "values" object around it. The raw bytes are encoded here because JSON strings hold
        // text.
        for (const auto& attachment : attachments)
            values.push_back({{"filename", attachment.fileName},
                              {"content_type", attachment.contentType},
                              {"data", base64Encode(attachment.data)}});
        json["attachments"] = std::move(values);
    }
    return json;
}

} // namespace orvane
