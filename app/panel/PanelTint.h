#pragma once

#include <QColor>
#include <string_view>

namespace lexora {

struct PanelItem;

// The colour of a row's icon tile, chosen from a table of named colours.
namespace PanelTint {

enum class Name { gray, purple, red, blue, indigo, green, orange, teal, yellow };

// Calculator rows are gray whatever their kind; the rest by kind.
Name of(const PanelItem& item);
QColor color(Name name);
std::string_view name(Name name);

} // namespace PanelTint
} // namespace lexora
