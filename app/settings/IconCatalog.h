#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// The symbols offered for an action's icon, in six named groups.
namespace IconCatalog {

struct Icon {
    std::string_view name; // a symbol name
    std::string_view words; // lower-case search words, separated by single spaces
};

struct Group {
    std::string_view title;
    std::vector<Icon> icons; // in display order
};

const std::vector<Group>& groups();

// The groups to show for `query` (trimmed of spaces and tabs, lower-cased): icons whose name or
// words contain it, and only those the symbol registry can draw. Empty groups are left out.
std::vector<Group> filtered(std::string_view query);

// Whether a typed name may be chosen: a known symbol or a bootstrap-icons file name, as typed.
bool acceptsCustom(std::string_view name);

} // namespace IconCatalog
} // namespace lexora
