#pragma once

// The JSON form of the switcher's enums, apart from their header: JSON's own header is heavy, and
// most users of the settings never read or write JSON.

#include "base/Json.h"
#include "core/layout/SwitcherSettings.h"

#include <optional>
#include <string>

namespace lexora {

template <class E> base::Json enumToJson(E value) { return std::string(rawValue(value)); }

template <class E> std::optional<E> enumFromJson(const base::Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return fromRawValue<E>(value.get_ref<const std::string&>());
}

} // namespace lexora
