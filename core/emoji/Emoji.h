#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// One emoji of the catalog.
struct Emoji {
    std::string e; // the emoji
    int g = 0; // group id
    std::string ru; // Russian name
    std::string en; // English name
    std::vector<std::string> t; // keywords

    bool operator==(const Emoji&) const = default;

    // The emoji without the variation selector U+FE0F: the key of use counts and of pins.
    static std::string key(std::string_view emoji);
};

} // namespace lexora
