#pragma once

#include "base/Geometry.h"
#include "kit/system/FloatingPanelStyle.h"

#include <QWidget>

namespace orvane {

// A frameless window above ordinary windows that does not take the user out of the front
// application: it is shown without activation, takes keyboard focus only when created focusable
// and asked to, lets clicks through when not clickable, and stays when the application hides.
// It is created hidden; its owner orders it front and out as often as it likes.
class FloatingPanel : public QWidget {
public:
    FloatingPanel(const base::Rect& frame, int level, bool focusable, bool clickable, bool shadow,
        bool transient, bool movable, bool resizable);
    ~FloatingPanel() override;

    static Qt::WindowFlags qtWindowFlags(const FloatingPanelStyle& style);

    const FloatingPanelStyle& panelStyle() const { return style_; }
    bool canBecomeKey() const { return style_.canBecomeKey; }
    bool canBecomeMain() const { return false; }
    int level() const { return style_.level; }

    // Global coordinates: origin at the bottom-left of the primary screen, y up.
    base::Rect frame() const;
    void setFrame(const base::Rect& frame);
    void setFrameOrigin(const base::Point& origin);

    // Shows the panel without activating anything.
    void orderFrontRegardless();
    // Shows it and, when focusable, gives it the keyboard focus.
    void makeKeyAndOrderFront();
    void orderOut();

    // Whether the window has an alpha channel. The native window is made anew when this changes
    // (its visual is fixed when it is made), so only while hidden; true when it was made anew.
    bool setTranslucent(bool translucent);

    // Whether clicks pass through the panel to the windows below.
    void setIgnoresMouseEvents(bool ignores);

    // Whether what lies below shows through a translucent window's transparent pixels. On X11 only
    // a compositor blends them; without one they show black.
    static bool compositing();

    // Clips the window to a rounded rectangle of its own coordinates; an empty one clears the clip.
    // The clip follows the window onto a screen of another scale.
    void setRoundedMask(const QRect& rect, double radius);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void prepareNativeWindow();
    void keepSizeAcrossScreens(QEvent* event);

    FloatingPanelStyle style_;
    // The size last given to the window, and the scale it was given at: a resize that comes with
    // another scale is Qt's, not ours or the user's.
    QSize size_;
    qreal sizeScale_ = 0;
};

} // namespace orvane
