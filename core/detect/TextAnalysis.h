#pragma once

#include "core/detect/Quantity.h"

#include <optional>
#include <string>

namespace lexora {

// What a short text was recognised as; every field independent and optional.
struct TextAnalysis {
    struct Math {
        std::string expression;
        double result = 0;
        bool operator==(const Math&) const = default;
    };

    std::optional<std::string> url;      // the first http(s) link, as a full URL
    std::optional<std::string> email;    // the first mailto link, without "mailto:"
    std::optional<std::string> phone;    // the first phone number, as written
    std::optional<std::string> address;  // a street address covering >= 70 % of the text
    std::optional<Math> math;            // the whole trimmed text and its value
    std::optional<Quantity> quantity;    // money or a measure
    std::optional<std::string> filePath; // an existing file or folder, "~" expanded

    bool isEmpty() const { return !url && !email && !phone && !address && !math && !quantity && !filePath; }
    bool operator==(const TextAnalysis&) const = default;
};

} // namespace lexora
