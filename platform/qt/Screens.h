#pragma once

#include "base/Geometry.h"

#include <QRect>
#include <optional>
#include <vector>

class QScreen;

namespace platform {

// The screens in the program's global coordinates: origin at the bottom-left of the primary
// screen, y up. This is the one place that converts between them and Qt's coordinates
// (origin top-left, y down).

struct ScreenInfo {
    QScreen* screen = nullptr;
    base::Rect frame;
    // The frame minus panels and docks.
    base::Rect visibleFrame;
};

// Primary screen first, then the others in Qt's order.
std::vector<ScreenInfo> screens();
std::optional<ScreenInfo> primaryScreen();
// The mouse location in global coordinates.
base::Point mouseLocation();

// The conversions, for a primary screen with Qt geometry `primary`.
QRect toQtRect(const base::Rect& rect, const QRect& primary);
base::Rect fromQtRect(const QRect& rect, const QRect& primary);
base::Point fromQtPoint(const QPoint& point, const QRect& primary);
// Against the current primary screen (the identity for y without one).
QRect toQtRect(const base::Rect& rect);
base::Rect fromQtRect(const QRect& rect);

// A screen's Qt geometry and the ratio of the window system's pixels to Qt's units on it.
struct ScreenScale {
    QRect geometry;
    double devicePixelRatio = 1;
};
// A rectangle in the window system's pixels (X11 root coordinates, top-left origin) in Qt's
// device-independent coordinates. Under high-DPI scaling Qt keeps each screen's top-left corner
// and divides distances from it by the screen's ratio; the screen holding the rectangle's centre
// decides. On no screen the rectangle stays as it is.
base::Rect fromNativeRect(const base::Rect& native, const std::vector<ScreenScale>& screens);
// Against the current screens.
base::Rect fromNativeRect(const base::Rect& native);

} // namespace platform
