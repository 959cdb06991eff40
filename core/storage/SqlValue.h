/*
 * Holds one statement argument as null, integer or text, reducing other C++ types to these at
 * construction. The constructors are implicit, so a braced list such as {payload, sortOrder, now,
 * id} becomes a vector of arguments directly.
 */
#pragma once

#include "core/storage/DatabaseTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lexora {

// One positional argument of a statement: NULL, a 64-bit integer (booleans as 1 and 0) or text
// (times in the stored form).
class SqlValue {
public:
    using Storage = std::variant<std::monostate, int64_t, std::string>;

    SqlValue() = default;
    SqlValue(std::nullopt_t) { }
    SqlValue(std::nullptr_t) { }
    SqlValue(bool value)
        : value_(int64_t(value ? 1 : 0))
    {
    }
    SqlValue(int value)
        : value_(int64_t(value))
    {
    }
    SqlValue(int64_t value)
        : value_(value)
    {
    }
    SqlValue(std::string value)
        : value_(std::move(value))
    {
    }
    SqlValue(std::string_view value)
        : value_(std::string(value))
    {
    }
    // Without this overload a string literal would convert to bool and be stored as 1. The pointer
    // must not be null.
    SqlValue(const char* value)
        : value_(std::string(value))
    {
    }
    SqlValue(DatabaseTime time)
        : value_(formatDatabaseTime(time))
    {
    }
    // An empty optional leaves the default null; a filled one goes through the constructor for its
    // own type.
    template <class T> SqlValue(const std::optional<T>& value)
    {
        if (value)
            *this = SqlValue(*value);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    const Storage& storage() const { return value_; }

    // Kind and content both count: the integer 1 and the text "1" differ.
    bool operator==(const SqlValue&) const = default;

private:
    Storage value_;
};

} // namespace lexora
