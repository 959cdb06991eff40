#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvane {

// The order updates trust: one to four dot-separated runs of ASCII digits, nothing else. A text of
// any other shape is no version at all, never "0", so it can never pass for a newer release.
namespace StrictVersion {

std::optional<std::vector<uint64_t>> parse(std::string_view text);
// True only when both are versions and `candidate` is strictly newer ("1.2" equals "1.2.0").
bool isNewer(std::string_view candidate, std::string_view current);

} // namespace StrictVersion
} // namespace orvane
