#pragma once

#include <QIcon>
#include <QString>

namespace lexora {

// Lexora's own icon (an SVG in the application's resources): the application's windows, the
// panel's footer and the tray item show it; the desktop entries name its installed copy.
QIcon appIcon();
QString appIconPath();

} // namespace lexora
