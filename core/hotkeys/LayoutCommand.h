#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace lexora {

// The layout switcher's commands that a hotkey can trigger.
enum class LayoutCommand { convert, convertAlt, undo, toggleAuto };

inline constexpr std::array<LayoutCommand, 4> kAllLayoutCommands
    = {LayoutCommand::convert, LayoutCommand::convertAlt, LayoutCommand::undo, LayoutCommand::toggleAuto};

std::string_view rawValue(LayoutCommand command);
std::optional<LayoutCommand> layoutCommandFromRaw(std::string_view raw);

} // namespace lexora
