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
    // Its identity in lists.
    const std::string& id() const { return e; }

    // The emoji without the variation selector U+FE0F: the key of use counts and of pins.
    static std::string key(std::string_view emoji);
};

} // namespace lexora

template <> struct std::hash<lexora::Emoji> {
    size_t operator()(const lexora::Emoji& emoji) const noexcept
    {
        std::hash<std::string> text;
        size_t seed = 0;
        auto mix
            = [&seed](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        mix(text(emoji.e));
        mix(std::hash<int>{}(emoji.g));
        mix(text(emoji.ru));
        mix(text(emoji.en));
        for (const std::string& word : emoji.t)
            mix(text(word));
        return seed;
    }
};
