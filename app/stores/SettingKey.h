#pragma once

#include "base/Json.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace lexora {

// A NaN or an infinity has no JSON form: the writer would put null (or "nan") in its place and
// the row would no longer read back as the value.
inline bool hasNonFiniteNumber(const base::Json& json)
{
    if (json.is_number_float())
        return !std::isfinite(json.get<double>());
    if (json.is_structured())
        for (const base::Json& item : json)
            if (hasNonFiniteNumber(item))
                return true;
    return false;
}

// One row of the setting table: its name, the value used when the row is absent, unreadable or
// undecodable, and the text form.
template <class T> struct SettingKey {
    std::string name;
    T defaultValue;
    // nullopt: the stored text is unusable.
    std::function<std::optional<T>(const std::string&)> decode;
    // nullopt: the value cannot be encoded, and nothing is written.
    std::function<std::optional<std::string>(const T&)> encode;

    // Text stored as it is.
    static SettingKey string(std::string name, T defaultValue) requires std::is_same_v<T, std::string>
    {
        return {std::move(name), std::move(defaultValue),
            [](const std::string& text) { return std::optional<std::string>(text); },
            [](const std::string& value) { return std::optional<std::string>(value); }};
    }

    // A JSON value; any decoding failure (bad JSON, wrong type, missing field) gives nullopt.
    static SettingKey json(std::string name, T defaultValue, std::function<base::Json(const T&)> toJson,
        std::function<std::optional<T>(const base::Json&)> fromJson)
    {
        return {std::move(name), std::move(defaultValue),
            [fromJson](const std::string& text) -> std::optional<T> {
                auto json = base::parseJson(text);
                if (!json)
                    return std::nullopt;
                try {
                    return fromJson(*json);
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            },
            [toJson](const T& value) -> std::optional<std::string> {
                try {
                    base::Json json = toJson(value);
                    if (hasNonFiniteNumber(json))
                        return std::nullopt;
                    std::string text = base::dumpJson(json);
                    if (text.empty())
                        return std::nullopt;
                    return text;
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            }};
    }
};

} // namespace lexora
