/*
 * Wraps nlohmann's JSON type with parsing, printing, enumeration-case objects and typed key reads,
 * and makes and checks UUID strings. The typed readers look a key up through `find`, test its JSON
 * type and write the caller's variable last, so a failed read leaves it untouched. The `int` and
 * optional-string readers delegate to the wider `int64_t` and plain string ones.
 */
#include "base/Json.h"

#include <array>
#include <cctype>
#include <random>

namespace base {

std::optional<Json> parseJson(std::string_view text)
{
    // With exceptions off, a syntax error yields a discarded value, which must be caught here
    // before it passes for data.
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string dumpJsonPretty(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

Json enumCase(std::string_view name, Json payload)
{
    Json object = Json::object();
    object[std::string(name)] = std::move(payload);
    return object;
}

// A value 3 under the name "move" becomes {"move":{"_0":3}}.
Json enumCaseWithValue(std::string_view name, Json value)
{
    Json payload = Json::object();
    payload["_0"] = std::move(value);
    return enumCase(name, std::move(payload));
}

std::optional<EnumCase> readEnumCase(const Json& value)
{
    // The size test also keeps `begin()` valid below, since an empty object has no first key.
    if (!value.is_object() || value.size() != 1)
        return std::nullopt;
    auto it = value.begin();
    return EnumCase{it.key(), it.value()};
}

namespace {
// The result points into `object`, so it is good only while that object lives unchanged.
const Json* find(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
} // namespace

bool readKey(const Json& object, std::string_view key, bool& out)
{
    const Json* v = find(object, key);
    if (!v || !v->is_boolean())
        return false;
    out = v->get<bool>();
    return true;
}

bool readKey(const Json& object, std::string_view key, int64_t& out)
{
    const Json* v = find(object, key);
    if (!v || !v->is_number_integer())
        return false;
    out = v->get<int64_t>();
    return true;
}

bool readKey(const Json& object, std::string_view key, int& out)
{
    int64_t wide = 0;
    // `wide` is range-checked before narrowing: 2147483648 is refused rather than wrapped to a
    // negative number.
    if (!readKey(object, key, wide) || wide < INT32_MIN || wide > INT32_MAX)
        return false;
    out = static_cast<int>(wide);
    return true;
}

bool readKey(const Json& object, std::string_view key, double& out)
{
    const Json* v = find(object, key);
    // Looser than the integer readers: a whole number such as 3 is accepted too and read as 3.0.
    if (!v || !v->is_number())
        return false;
    out = v->get<double>();
    return true;
}

bool readKey(const Json& object, std::string_view key, std::string& out)
{
    const Json* v = find(object, key);
    if (!v || !v->is_string())
        return false;
    out = v->get<std::string>();
    return true;
}

bool readKey(const Json& object, std::string_view key, std::optional<std::string>& out)
{
    std::string text;
    if (!readKey(object, key, text))
        return false;
    out = std::move(text);
    return true;
}

bool readKey(const Json& object, std::string_view key, std::vector<std::string>& out)
{
    const Json* v = find(object, key);
    if (!v || !v->is_array())
        return false;
    // Collected aside so that a non-string item halfway through leaves `out` as it was, not partly
    // filled.
    std::vector<std::string> items;
    for (const Json& item : *v) {
        if (!item.is_string())
            return false;
        items.push_back(item.get<std::string>());
    }
    out = std::move(items);
    return true;
}

std::string newUUID()
{
    // One generator per thread, seeded on first use, so concurrent callers need no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 8) {
        uint64_t r = random();
        for (size_t j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<uint8_t>(r >> (j * 8));
    }
    // Keeps the low four bits and forces the high ones: 0xAB becomes 0x4B, so the third group
    // starts with 4.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    // Only the top two bits are fixed: 0xFF becomes 0xBF, so the fourth group starts with 8, 9, A
    // or B.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // These are byte indexes, two digits each, so the dashes land at text positions 8, 13, 18
        // and 23.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

std::optional<std::string> normalizedUUID(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    std::string upper(text);
    for (size_t i = 0; i < upper.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Refuses both a missing dash at a fixed position and a stray one elsewhere.
        if (dash != (upper[i] == '-'))
            return std::nullopt;
        if (dash)
            continue;
        // ASCII only, without the locale's tables: ids are read for every row of a panel.
        char c = upper[i];
        if (c >= 'a' && c <= 'f')
            upper[i] = static_cast<char>(c - 'a' + 'A');
        else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return std::nullopt;
    }
    return upper;
}

bool isUUID(std::string_view text) { return normalizedUUID(text).has_value(); }

} // namespace base
