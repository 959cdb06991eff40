#pragma once

#include <compare>
#include <string_view>

namespace orvane {

// The one ordering of the changelog's version texts. Lenient by design: a piece that is not a
// number counts as 0, so "1.2-beta" sorts with "1.2.0". Updates use a strict order of their own.
namespace Version {

// Dotted numeric comparison; `less` means `a` is older.
std::strong_ordering compare(std::string_view a, std::string_view b);
// Dot-separated non-empty runs of number characters ("1.4.0", "2025.1"; not "1.", "v1").
bool isVersion(std::string_view text);

} // namespace Version
} // namespace orvane
