#pragma once

#include <cstdint>
#include <string>

namespace orvane {

// One step of a first-run window: its sidebar title, symbol and tile colour (0xRRGGBB).
struct OnboardingStep {
    std::string title;
    std::string symbol;
    uint32_t tint = 0x8E8E93;

    bool operator==(const OnboardingStep&) const = default;
};

} // namespace orvane
