#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace lexora {

// One row of the setting table: its name, the value used when the row is absent, unreadable or
// undecodable, and the text form. `jsonSettingKey` makes the key of a JSON value in a header of its
// own: JSON's header is heavy, and most users of a key never decode one.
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
};

} // namespace lexora
