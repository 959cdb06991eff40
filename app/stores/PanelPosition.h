#pragma once

#include <optional>
#include <string_view>

namespace lexora {

// Where the action panel opens.
enum class PanelPosition { selection, mouse, center, remembered };
// Where it opens when no text cursor is known.
enum class PanelFallback { remembered, mouse, center };

std::string_view rawValue(PanelPosition position);
std::string_view rawValue(PanelFallback fallback);
std::optional<PanelPosition> panelPositionFromRaw(std::string_view raw);
std::optional<PanelFallback> panelFallbackFromRaw(std::string_view raw);

} // namespace lexora
