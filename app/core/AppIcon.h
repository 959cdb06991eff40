#pragma once

#include <QIcon>
#include <QString>

namespace lexora {

// Lexora's own icon (an SVG in the application's resources): the panel's footer, the tray item
// and the desktop entry show it.
QIcon appIcon();
QString appIconPath();

} // namespace lexora
