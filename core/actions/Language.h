#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// A language the user can choose as main or second language.
struct Language {
    std::string id;          // two-letter code
    std::string name;        // Russian name, shown in the settings
    std::string englishName; // used in prompts

    bool operator==(const Language&) const = default;

    // The ten offered languages, in display order.
    static const std::vector<Language>& all();
    // Exact, case-sensitive match of the code; anything else gives Russian.
    static const Language& byID(std::string_view id);
};

} // namespace lexora

template <>
struct std::hash<lexora::Language> {
    size_t operator()(const lexora::Language& language) const noexcept
    {
        size_t seed = 0;
        for (const std::string* field : {&language.id, &language.name, &language.englishName})
            seed ^= std::hash<std::string>{}(*field) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};
