/*
 * Shows the guide lines that a dragged panel has caught, in a click-through window laid over the
 * visible frame. `show` turns global guide positions into view coordinates, clips the window to
 * the lines and repaints the view. The mask and the painting both rely on `linesRegion`, so they
 * agree on the pixels.
 */
#include "app/panel/SnapGuidesWindow.h"

#include "kit/system/FloatingPanel.h"
#include "platform/qt/Screens.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace lexora {
namespace {

constexpr double kLineAlpha = 0.6;

} // namespace

QRegion GuidesView::linesRegion(
    std::optional<double> vertical, std::optional<double> horizontal, const QSize& size, const QRect& card)
{
    QRegion region;
    // Rounded halves away from zero, so that a line covers exactly one pixel column or row.
    if (vertical)
        region += QRect(int(std::round(*vertical)), 0, 1, size.height());
    // The y axis is flipped here: in a view 1000 pixels high, position 0 is row 999 and position
    // 300 is row 699.
    if (horizontal)
        region += QRect(0, size.height() - 1 - int(std::round(*horizontal)), size.width(), 1);
    return region - QRegion(card);
}

void GuidesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor accent = palette().color(QPalette::Highlight);
    accent.setAlphaF(float(kLineAlpha));
    // The region merges the two lines, so their crossing is filled once; two fills at 0.6 would
    // make it 0.84 opaque. The card is empty here because the window's mask already leaves it out.
    for (const QRect& line : linesRegion(vertical, horizontal, size(), QRect()))
        painter.fillRect(line, accent);
}

SnapGuidesWindow::SnapGuidesWindow()
    : window_(std::make_unique<orvane::FloatingPanel>(base::Rect{}, kLevel, /*focusable=*/false,
        /*clickable=*/false, /*shadow=*/false, /*transient=*/true, /*movable=*/false, /*resizable=*/false))
    , view_(new GuidesView(window_.get()))
{
    window_->setObjectName(QStringLiteral("snapGuides"));
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

// Defined here, where `FloatingPanel` is complete; the header only declares it, and `unique_ptr`
// needs the full type to delete it.
SnapGuidesWindow::~SnapGuidesWindow() = default;

void SnapGuidesWindow::show(
    const PanelPlacement::Snap& snap, const base::Rect& visibleFrame, const base::Rect& card)
{
    if (!snap.verticalGuide && !snap.horizontalGuide) {
        orderOut();
        return;
    }
    // The frame is set before the mask, which is computed from the window's size.
    if (window_->frame() != visibleFrame)
        window_->setFrame(visibleFrame);
    view_->vertical
        = snap.verticalGuide ? std::optional(*snap.verticalGuide - visibleFrame.minX()) : std::nullopt;
    view_->horizontal
        = snap.horizontalGuide ? std::optional(*snap.horizontalGuide - visibleFrame.minY()) : std::nullopt;
    QRect qtCard = platform::toQtRect(card).translated(-platform::toQtRect(visibleFrame).topLeft());
    window_->setMask(GuidesView::linesRegion(view_->vertical, view_->horizontal, window_->size(), qtCard));
    view_->update();
    if (!window_->isVisible())
        window_->orderFrontRegardless();
}

void SnapGuidesWindow::orderOut() { window_->orderOut(); }

} // namespace lexora
