#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <filesystem>
#include <optional>
#include <string_view>

namespace orvane {

// The system symbols by name ("checkmark.circle", "xmark", …), drawn from the SVG files of the
// bootstrap-icons package, or from our own few where it has no counterpart. A module that shows a
// new symbol adds its name to the table in SymbolRegistry.cpp. A bootstrap-icons file name
// ("alarm", "cup-hot") is a symbol too, so that a user can pick any of its icons. A name without
// an entry (or whose file is missing) is not an error: it draws a neutral placeholder, and the
// name itself is kept as given by whoever stores it.
namespace SymbolRegistry {

// The folder of the icon files; empty when the package is not installed.
std::filesystem::path iconsDirectory();
// The SVG file of `name`: a path in the icons folder or one in our resources (":/…"); nullopt for
// a name without an entry or a missing file.
std::optional<QString> svgFile(std::string_view name);
bool contains(std::string_view name);

// `name` drawn in `tint` in a square of `size` logical pixels; the placeholder for an unknown name.
QPixmap pixmap(std::string_view name, int size, const QColor& tint, qreal devicePixelRatio = 1.0);

} // namespace SymbolRegistry
} // namespace orvane
