/*
 * Flips rectangles and points between Qt's y-down desktop and y-up coordinates measured from the
 * primary screen's bottom-left corner. The overloads that take no screen data read the current
 * screens from Qt on each call and hand them to the purely arithmetic ones, so nothing is cached
 * here. Rectangles in X11 pixels are a separate step: they are scaled to Qt's units but keep y
 * down, so they still need fromQtRect to become global.
 */
#include "platform/qt/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {
namespace {

QRect primaryGeometry()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

} // namespace

QRect toQtRect(const base::Rect& rect, const QRect& primary)
{
    // qtY = primaryHeight − y − height, offset by where the primary screen sits in Qt's desktop.
    double qtX = primary.x() + rect.x;
    // The height is subtracted because the reference corner moves from bottom-left to top-left. On
    // a 1920x1080 primary screen at the origin, y 50 with height 200 gives 0 + 1080 - 50 - 200 =
    // 830.
    double qtY = primary.y() + primary.height() - rect.y - rect.height;
    return QRect(int(std::lround(qtX)), int(std::lround(qtY)), int(std::lround(rect.width)),
                 int(std::lround(rect.height)));
}

base::Rect fromQtRect(const QRect& rect, const QRect& primary)
{
    return base::Rect{double(rect.x() - primary.x()),
                      double(primary.y() + primary.height() - rect.y() - rect.height()), double(rect.width()),
                      double(rect.height())};
}

base::Point fromQtPoint(const QPoint& point, const QRect& primary)
{
    return base::Point{double(point.x() - primary.x()), double(primary.y() + primary.height() - point.y())};
}

QRect toQtRect(const base::Rect& rect) { return toQtRect(rect, primaryGeometry()); }

base::Rect fromQtRect(const QRect& rect) { return fromQtRect(rect, primaryGeometry()); }

base::Rect fromNativeRect(const base::Rect& native, const std::vector<ScreenScale>& screens)
{
    for (const ScreenScale& screen : screens) {
        double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1;
        double left = screen.geometry.x();
        double top = screen.geometry.y();
        double nativeWidth = screen.geometry.width() * ratio;
        double nativeHeight = screen.geometry.height() * ratio;
        // The right and bottom bounds are exclusive, so a centre exactly on an edge shared by two
        // screens is not claimed by the left or upper one.
        if (native.midX() < left || native.midX() >= left + nativeWidth || native.midY() < top
            || native.midY() >= top + nativeHeight)
            continue;
        // On a screen at x 1920 with ratio 2, native x 2120 and width 300 become 1920 + 200 / 2 =
        // 2020 and 150.
        return base::Rect{left + (native.x - left) / ratio, top + (native.y - top) / ratio,
            native.width / ratio, native.height / ratio};
    }
    return native;
}

base::Rect fromNativeRect(const base::Rect& native)
{
    std::vector<ScreenScale> scales;
    for (QScreen* screen : QGuiApplication::screens())
        scales.push_back({screen->geometry(), screen->devicePixelRatio()});
    return fromNativeRect(native, scales);
}

std::vector<ScreenInfo> screens()
{
    std::vector<ScreenInfo> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return result;
    QRect reference = primary->geometry();
    auto add = [&](QScreen* screen) {
        result.push_back({screen, fromQtRect(screen->geometry(), reference),
                          fromQtRect(screen->availableGeometry(), reference)});
    };
    // primaryScreen() takes the front element, so the primary goes in first and the loop skips it.
    add(primary);
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            add(screen);
    return result;
}

std::optional<ScreenInfo> primaryScreen()
{
    auto all = screens();
    if (all.empty())
        return std::nullopt;
    return all.front();
}

base::Point mouseLocation() { return fromQtPoint(QCursor::pos(), primaryGeometry()); }

} // namespace platform
