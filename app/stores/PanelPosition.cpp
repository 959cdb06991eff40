/*
 * Translates the two panel enums to and from their text names, with one table per enum serving
 * both directions. `SettingsStore` stores these names, so renaming one makes an already stored
 * value unreadable.
 */
#include "app/stores/PanelPosition.h"

#include <array>
#include <utility>

namespace lexora {

namespace {
// A new enumerator needs a row here: without one its name comes out empty and its text is not
// recognised.
constexpr std::array<std::pair<PanelPosition, std::string_view>, 4> kPositions = {{
    {PanelPosition::selection, "selection"},
    {PanelPosition::mouse, "mouse"},
    {PanelPosition::center, "center"},
    {PanelPosition::remembered, "remembered"},
}};
constexpr std::array<std::pair<PanelFallback, std::string_view>, 3> kFallbacks = {{
    {PanelFallback::remembered, "remembered"},
    {PanelFallback::mouse, "mouse"},
    {PanelFallback::center, "center"},
}};
} // namespace

std::string_view rawValue(PanelPosition position)
{
    for (const auto& [value, raw] : kPositions)
        if (value == position)
            return raw;
    return {};
}

std::string_view rawValue(PanelFallback fallback)
{
    for (const auto& [value, raw] : kFallbacks)
        if (value == fallback)
            return raw;
    return {};
}

// The match is exact, case included: "mouse" is found, "Mouse" gives nullopt.
std::optional<PanelPosition> panelPositionFromRaw(std::string_view raw)
{
    for (const auto& [value, text] : kPositions)
        if (text == raw)
            return value;
    return std::nullopt;
}

std::optional<PanelFallback> panelFallbackFromRaw(std::string_view raw)
{
    for (const auto& [value, text] : kFallbacks)
        if (text == raw)
            return value;
    return std::nullopt;
}

} // namespace lexora
