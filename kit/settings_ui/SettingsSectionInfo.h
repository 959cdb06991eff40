#pragma once

#include <concepts>
#include <cstdint>
#include <string>

namespace orvane {

// How a section shows itself: sidebar row, result group header, window title.
struct SettingsSectionInfo {
    std::string title;
    std::string symbol; // a symbol name of the SymbolRegistry
    uint32_t tint = 0x8E8E93; // 0xRRGGBB, the icon tile's fill

    bool operator==(const SettingsSectionInfo&) const = default;
};

// A section type of the settings shell: comparable, with its display found next to it
// (`sectionInfo(s)`) and its stored name (`rawValue(s)`, the identity of its search entries).
template <class S>
concept SettingsSectionType = std::equality_comparable<S> && requires(const S& s)
{
    {
        sectionInfo(s)
        } -> std::convertible_to<SettingsSectionInfo>;
    {
        rawValue(s)
        } -> std::convertible_to<std::string>;
};

} // namespace orvane
