#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// The remembered panel position as fractions of a screen's visible frame: `x` of the panel's
// centre from the left edge, `top` of its top edge below the frame's top. No limits of its own.
struct PanelSpot {
    double x = 0.5;
    double top = 0.2;

    bool operator==(const PanelSpot&) const = default;

    static PanelSpot defaultSpot() { return {}; }

    // {"x":0.5,"top":0.2}
    std::string toJsonText() const;
    // Both members present and numbers; others ignored. nullopt otherwise.
    static std::optional<PanelSpot> fromJsonText(std::string_view text);
};

} // namespace lexora
