#pragma once

#include "app/stores/SettingKey.h"
#include "base/Json.h"

#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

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

// A setting stored as a JSON value; any decoding failure (bad JSON, wrong type, missing field)
// gives nullopt.
template <class T>
SettingKey<T> jsonSettingKey(std::string name, T defaultValue, std::function<base::Json(const T&)> toJson,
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

} // namespace lexora
