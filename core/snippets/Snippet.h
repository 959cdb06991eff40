#pragma once

#include "base/JsonFwd.h"

#include <optional>
#include <string>

namespace lexora {

// A keyword the user types and the template text that replaces it.
struct Snippet {
    std::string id; // upper-case UUID text
    std::string keyword;
    std::string text;
    bool isEnabled = true;

    bool operator==(const Snippet&) const = default;

    base::Json toJson() const;
    // All four keys are required; nullopt otherwise.
    static std::optional<Snippet> fromJson(const base::Json& json);
};

} // namespace lexora
