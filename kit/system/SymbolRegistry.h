#pragma once

#include <QColor>
#include <QPixmap>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane {

// The system symbols by name ("checkmark.circle", "xmark", …), drawn from the SVG files of the
// bootstrap-icons package. A module that shows a new symbol adds its name to the table in
// SymbolRegistry.cpp. A name without an entry (or whose file is missing) is not an error: it
// draws a neutral placeholder, and the name itself is kept as given by whoever stores it.
namespace SymbolRegistry {

// The folder of the icon files; empty when the package is not installed.
std::filesystem::path iconsDirectory();
// The SVG file of `name`; nullopt for a name without an entry or a missing file.
std::optional<std::filesystem::path> svgFile(std::string_view name);
bool contains(std::string_view name);

// `name` drawn in `tint` in a square of `size` logical pixels; the placeholder for an unknown name.
QPixmap pixmap(std::string_view name, int size, const QColor& tint, qreal devicePixelRatio = 1.0);

} // namespace SymbolRegistry
} // namespace orvane
