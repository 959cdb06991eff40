#pragma once

#include <string>

namespace lexora {

// One entry of a model picker.
struct LLMModel {
    std::string id;   // model id or alias
    std::string name; // display name
    std::string note; // short description under the name, or why it cannot be chosen
    bool isAvailable = true; // shown but not offered when false

    bool operator==(const LLMModel&) const = default;
};

} // namespace lexora

template <>
struct std::hash<lexora::LLMModel> {
    size_t operator()(const lexora::LLMModel& model) const noexcept
    {
        size_t seed = 0;
        for (const std::string* field : {&model.id, &model.name, &model.note})
            seed ^= std::hash<std::string>{}(*field) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};
