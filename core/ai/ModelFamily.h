#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace lexora {

// The cloud service's model families, in display order.
enum class ModelFamily { opus, sonnet, haiku, fable };

inline constexpr std::array<ModelFamily, 4> kAllModelFamilies = {
    ModelFamily::opus, ModelFamily::sonnet, ModelFamily::haiku, ModelFamily::fable};

// "opus", "sonnet", …: the name inside model ids and after "latest:".
std::string_view rawValue(ModelFamily family);
// The exact raw value (case-sensitive), or nullopt.
std::optional<ModelFamily> modelFamilyFromRaw(std::string_view raw);
std::string_view title(ModelFamily family);
std::string_view note(ModelFamily family);

} // namespace lexora
