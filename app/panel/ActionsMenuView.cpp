/*
 * Draws a small menu by hand and keeps it over its parent's bottom-right corner. present() stores
 * the menu, sizes and places the view, then shows it. Painting and clicking both take their lines
 * from entryRect(), so a click runs the line drawn under it. The shadow is a separate sibling
 * widget, so its visibility, position and stacking have to change along with the view's own.
 */
#include "app/panel/ActionsMenuView.h"

#include "app/panel/KeyCap.h"
#include "app/panel/PanelStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lexora {
namespace {

constexpr int kPadding = 6;
constexpr int kLineHeight = 28; // 5 + an 18-point cap + 5
constexpr int kLineSpacing = 1;
constexpr int kIconBox = 18;
constexpr double kRadius = 10;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The menu's shadow, a sibling under it that lets every click through to what lies beneath.
class MenuShadow final : public QWidget {
public:
    explicit MenuShadow(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Shrinking by the band gives back the menu's own rectangle: place() makes this widget 18
        // larger on every side, so a menu 270 wide gets a shadow widget of 306 and the card drawn
        // here is 270 again.
        int band = ActionsMenuView::kShadowBand;
        PanelStyle::paintShadow(painter, rect().adjusted(band, band, -band, -band), kRadius, 14, 6, 0.18);
    }
};

} // namespace

// The parent owns the shadow too. Created second, the shadow starts above the menu in the stacking
// order, which place() puts right.
ActionsMenuView::ActionsMenuView(QWidget* parent)
    : QWidget(parent)
    , shadow_(new MenuShadow(parent))
{
    setObjectName("actionsMenu");
    hide();
}

void ActionsMenuView::setMenu(const Menu& menu)
{
    menu_ = menu;
    // An entry counts its line and a 1-pixel gap, the last one too: three entries add 3 * 29 = 87
    // to the padding of 12 and the title.
    int height = kPadding * 2 + titleHeight() + int(menu_.entries.size()) * (kLineHeight + kLineSpacing);
    setFixedSize(kWidth, height);
    place();
    update();
}

// The position follows from the parent's size, so this must run again when the parent is resized.
// In a parent 520 wide the left edge lands at 520 - 8 - 270 = 242.
void ActionsMenuView::place()
{
    if (!parentWidget())
        return;
    QSize parentSize = parentWidget()->size();
    move(parentSize.width() - kRightGap - kWidth, parentSize.height() - kBottomGap - height());
    // The sibling shares the parent's coordinates, so geometry() fits it as it is, once move() has
    // been done.
    shadow_->setGeometry(geometry().adjusted(-kShadowBand, -kShadowBand, kShadowBand, kShadowBand));
    // The shadow goes up first, so that the menu ends above it.
    shadow_->raise();
    raise();
}

int ActionsMenuView::titleHeight() const
{
    return 2 + QFontMetrics(PanelStyle::font(PanelStyle::kCaptionFont)).height() + 4 + kLineSpacing;
}

QRect ActionsMenuView::entryRect(size_t index) const
{
    QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    int top = inner.top() + titleHeight() + int(index) * (kLineHeight + kLineSpacing);
    return {inner.left(), top, inner.width(), kLineHeight};
}

void ActionsMenuView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF card = rect();
    QPainterPath outline;
    // The inset of half the pen's width keeps the whole border inside the widget, where it is not
    // clipped.
    outline.addRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), kRadius, kRadius);
    QColor ground = palette().color(QPalette::Window);
    ground.setAlphaF(0.98f);
    painter.fillPath(outline, ground);
    painter.setPen(QPen(PanelStyle::separator(palette()), 0.5));
    painter.drawPath(outline);

    QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    QFont caption = PanelStyle::font(PanelStyle::kCaptionFont);
    painter.setFont(caption);
    painter.setPen(PanelStyle::tone(palette(), PanelStyle::Tone::tertiary));
    QRect titleRect(inner.left() + 8, inner.top() + 2, inner.width() - 16, QFontMetrics(caption).height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(caption).elidedText(qs(menu_.title), Qt::ElideRight, titleRect.width()));

    QFont callout = PanelStyle::font(PanelStyle::kCalloutFont);
    QColor secondary = PanelStyle::tone(palette(), PanelStyle::Tone::secondary);
    for (size_t i = 0; i < menu_.entries.size(); ++i) {
        const Entry& entry = menu_.entries[i];
        QRect line = entryRect(i);
        // A selection outside the entries, such as -1, highlights nothing.
        if (int64_t(i) == menu_.selection) {
            QPainterPath highlight;
            highlight.addRoundedRect(line, 6, 6);
            painter.fillPath(highlight, PanelStyle::fill(palette(), 0.09));
        }
        QRect content = line.adjusted(8, 5, -8, -5);
        int x = content.left();
        int iconSide = 14;
        painter.drawPixmap(x + (kIconBox - iconSide) / 2, content.center().y() - iconSide / 2,
            orvane::SymbolRegistry::pixmap(entry.icon, iconSide, secondary, devicePixelRatioF()));
        x += kIconBox + 8;
        int capsWidth = 0;
        for (const std::string& key : entry.keys)
            capsWidth += KeyCap::sizeFor(displayKey(qs(key))).width() + 3;
        // Takes off the gap after the last cap; without keys the sum would be -3, hence the floor
        // of 0.
        capsWidth = std::max(0, capsWidth - 3);
        int titleRight = content.right() - capsWidth - 8;
        painter.setFont(callout);
        painter.setPen(PanelStyle::tone(palette(), PanelStyle::Tone::primary));
        QRect titleBox(x, content.top(), std::max(0, titleRight - x), content.height());
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(callout).elidedText(qs(entry.title), Qt::ElideRight, titleBox.width()));
        // right() is the last pixel inside the rectangle, so 1 is added for the caps to end flush
        // with the edge.
        int capX = content.right() - capsWidth + 1;
        for (const std::string& key : entry.keys)
            capX += KeyCap::paint(painter, QPointF(capX, content.center().y() - KeyCap::kMinSide / 2.0 + 0.5),
                        displayKey(qs(key)), palette())
                + 3;
    }
}

void ActionsMenuView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (size_t i = 0; i < menu_.entries.size(); ++i)
        if (entryRect(i).contains(event->position().toPoint())) {
            if (run)
                run(int64_t(i));
            // Leaves at once: run may replace menu_ through setMenu(), and the loop must not go on
            // over other entries.
            return;
        }
}

void ActionsMenuView::present(const std::optional<Menu>& menu)
{
    // A sibling does not hide with this view, so it is switched here in both cases.
    shadow_->setVisible(menu.has_value());
    if (!menu) {
        hide();
        return;
    }
    setMenu(*menu);
    show();
    raise();
}

} // namespace lexora
