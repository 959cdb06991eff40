/*
 * Chooses a screen: the one holding the frontmost application's window, else the one under the
 * mouse, else that of the active window or the primary one. Functions working on plain rectangles
 * make the choice, and the last two feed them live platform data. Screen frames have y pointing up
 * from the primary screen's bottom-left, while window bounds have y pointing down from its
 * top-left, so one must be flipped to compare them.
 */
#include "kit/system/ScreenChoice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvane {
namespace {

constexpr double kMinimumWindowSide = 100;

std::vector<base::Rect> framesOf(const std::vector<platform::ScreenInfo>& screens)
{
    std::vector<base::Rect> frames;
    for (const auto& screen : screens)
        frames.push_back(screen.frame);
    return frames;
}

} // namespace

// With y up, the top edge belongs to a screen and the bottom edge does not: on a frame from 0 to
// 1080, y = 1080 is inside and y = 0 is outside. Screens that share an edge therefore never both
// claim a point.
std::optional<size_t> screenIndexContaining(const base::Point& point, const std::vector<base::Rect>& screens)
{
    for (size_t i = 0; i < screens.size(); ++i) {
        const base::Rect& frame = screens[i];
        if (frame.minX() <= point.x && point.x < frame.maxX() && frame.minY() < point.y
            && point.y <= frame.maxY())
            return i;
    }
    return std::nullopt;
}

std::optional<size_t> screenIndex(
    const std::vector<base::Rect>& windowBounds, const std::vector<base::Rect>& screens)
{
    if (screens.empty())
        return std::nullopt;
    double height = screens.front().height;
    for (const base::Rect& window : windowBounds) {
        if (!(window.width > kMinimumWindowSide && window.height > kMinimumWindowSide))
            continue;
        // Flips y by the first screen's height, so that screen must be the primary one: with a
        // height of 1080, a window centred at y = 200 from the top lies at 880.
        base::Point centre{window.midX(), height - window.midY()};
        for (size_t i = 0; i < screens.size(); ++i) {
            const base::Rect& frame = screens[i];
            if (frame.minX() <= centre.x && centre.x < frame.maxX() && frame.minY() <= centre.y
                && centre.y < frame.maxY())
                return i;
        }
        // The first window that is large enough decides alone; if its centre is on no screen,
        // later windows are not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

// Keeps the order of the list, which matters because screenIndex takes the first large window. An
// entry without an owner, a layer or bounds is dropped.
std::vector<base::Rect> windowBoundsOf(int32_t pid, const std::vector<platform::WindowDescription>& windows)
{
    std::vector<base::Rect> bounds;
    for (const auto& window : windows) {
        if (!window.ownerPID || *window.ownerPID != pid)
            continue;
        if (!window.layer || *window.layer != 0)
            continue;
        // An unknown alpha counts as visible; only a known one that is not above zero drops the
        // window.
        if (window.alpha && !(*window.alpha > 0))
            continue;
        if (!window.bounds)
            continue;
        bounds.push_back(*window.bounds);
    }
    return bounds;
}

std::optional<platform::ScreenInfo> screenUnderMouse()
{
    auto screens = platform::screens();
    if (auto index = screenIndexContaining(platform::mouseLocation(), framesOf(screens)))
        return screens[*index];
    QWidget* active = QApplication::activeWindow();
    QScreen* main = active ? active->screen() : QGuiApplication::primaryScreen();
    for (const auto& screen : screens)
        if (screen.screen == main)
            return screen;
    return std::nullopt;
}

std::optional<platform::ScreenInfo> screenWithFrontmostWindow()
{
    platform::WindowList& list = platform::windowList();
    auto pid = list.frontmostApplicationPID();
    if (!pid)
        return screenUnderMouse();
    auto windows = list.onScreenWindows();
    if (!windows)
        return screenUnderMouse();
    auto screens = platform::screens();
    if (screens.empty())
        return screenUnderMouse();
    // The window system's bounds are its pixels from its desktop's corner; display coordinates
    // are Qt's units from the primary screen's top-left.
    QRect primary = screens.front().screen->geometry();
    auto bounds = windowBoundsOf(*pid, *windows);
    for (auto& rect : bounds) {
        // Convert first, then shift, since the primary corner is in Qt's units: with that corner
        // at x = 1920, a converted x of 2020 becomes 100.
        rect = platform::fromNativeRect(rect);
        rect.x -= primary.x();
        rect.y -= primary.y();
    }
    auto index = screenIndex(bounds, framesOf(screens));
    if (!index)
        return screenUnderMouse();
    return screens[*index];
}

} // namespace orvane
