#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace lexora {

// What happens to a finished AI answer.
enum class ResultMode {
    // "auto" (a keyword in C++): paste over a non-blank selection in an editable field unless
    // the text came from the clipboard; otherwise show in the panel.
    auto_,
    replace, // always paste
    preview, // show in the panel
    copy,    // put on the clipboard
};

inline constexpr std::array<ResultMode, 4> kAllResultModes = {ResultMode::auto_, ResultMode::replace,
                                                              ResultMode::preview, ResultMode::copy};

// "auto", "replace", "preview", "copy".
std::string_view rawValue(ResultMode mode);
// Exactly one of the four raw values, or nullopt.
std::optional<ResultMode> resultModeFromRaw(std::string_view raw);

} // namespace lexora
