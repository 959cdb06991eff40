#pragma once

// JSON conventions: field names as keys; an enumeration case with payloads as
// {"case":{"field":value}} with an unlabelled payload under "_0"; lenient key-by-key decoding;
// upper-case UUID strings; invalid UTF-8 repaired on output, never thrown.

#include "base/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Never throws: nullopt for text that is not JSON.
std::optional<Json> parseJson(std::string_view text);
// Compact, keys sorted; invalid UTF-8 in strings is replaced by U+FFFD instead of throwing.
std::string dumpJson(const Json& value);
std::string dumpJsonPretty(const Json& value);

// {"name": payload}
Json enumCase(std::string_view name, Json payload = Json::object());
// {"name": {"_0": value}}
Json enumCaseWithValue(std::string_view name, Json value);
// The case name and its payload of an object with exactly one key.
struct EnumCase {
    std::string name;
    Json payload;
};
std::optional<EnumCase> readEnumCase(const Json& value);

// Lenient decoding: assigns `out` only when `object` is an object holding `key` with a value of
// the right JSON type; otherwise `out` keeps its default. Returns whether it assigned.
bool readKey(const Json& object, std::string_view key, bool& out);
bool readKey(const Json& object, std::string_view key, int& out);
bool readKey(const Json& object, std::string_view key, int64_t& out);
bool readKey(const Json& object, std::string_view key, double& out);
bool readKey(const Json& object, std::string_view key, std::string& out);
bool readKey(const Json& object, std::string_view key, std::optional<std::string>& out);
bool readKey(const Json& object, std::string_view key, std::vector<std::string>& out);

// --- UUIDs: upper-case "8-4-4-4-12" strings
std::string newUUID();
bool isUUID(std::string_view text);
// The canonical upper-case form, or nullopt when `text` is no UUID.
std::optional<std::string> normalizedUUID(std::string_view text);

} // namespace base
