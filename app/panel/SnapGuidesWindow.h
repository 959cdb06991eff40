#pragma once

#include "base/Geometry.h"
#include "core/panel/PanelPlacement.h"

#include <QRegion>
#include <QWidget>

#include <memory>
#include <optional>

namespace orvane {
class FloatingPanel;
}

namespace lexora {

// Draws the guide lines of a drag, each one pixel wide in the accent colour; transparent
// elsewhere. Positions are in the view's coordinates with y up, like the screen's.
class GuidesView final : public QWidget {
public:
    using QWidget::QWidget;

    std::optional<double> vertical;
    std::optional<double> horizontal;

    // The pixels the lines cover, in Qt's coordinates (y down), minus `card`.
    static QRegion linesRegion(std::optional<double> vertical, std::optional<double> horizontal,
        const QSize& size, const QRect& card);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The guides' overlay over one screen's visible frame, below the panel; it never takes the mouse
// or the focus. It is always clipped to its lines minus the card, so that without a compositor
// nothing but the lines covers the screen.
class SnapGuidesWindow {
public:
    static constexpr int kLevel = 100;

    SnapGuidesWindow();
    ~SnapGuidesWindow();

    // Shows the caught guides of one drag step on the screen's visible frame, or hides the
    // window when none caught; `card` is the panel's card, in global coordinates.
    void show(const PanelPlacement::Snap& snap, const base::Rect& visibleFrame, const base::Rect& card);
    void orderOut();

    orvane::FloatingPanel& window() const { return *window_; }
    GuidesView& view() const { return *view_; }

private:
    std::unique_ptr<orvane::FloatingPanel> window_;
    GuidesView* view_;
};

} // namespace lexora
