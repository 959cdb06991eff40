/*
 * Draws a button with the current title and a chevron, and pops up the list of titles beneath it
 * on a click. setOptions stores the titles, the checked position and the shown text; buildMenu
 * turns them into a new menu at each opening. A choice goes out through onChoose and leaves the
 * picker's own state as it was, so the title changes once the caller runs setOptions again. The
 * size hints, the cutting of the title and the painting use the same paddings and must change
 * together.
 */
#include "kit/settings_ui/MenuPicker.h"

#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/MenuText.h"
#include "kit/system/SymbolRegistry.h"

#include <QActionGroup>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace orvane {

using namespace SettingsStyle;

namespace {

// The least of a title a menu shows before the rest is cut short.
constexpr int kMenuMinTextWidth = 96;

} // namespace

MenuPicker::MenuPicker(QWidget* parent)
    : QAbstractButton(parent)
{
    setFont(SettingsStyle::font(kMenuFont));
    setFixedHeight(kMenuHeight);
    // Narrower than its title where the row has no more room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
}

void MenuPicker::setOptions(QStringList titles, int current, QString label)
{
    titles_ = std::move(titles);
    // These positions belong to the list being replaced, so setUnavailable has an effect only when
    // called after setOptions.
    unavailable_.clear();
    current_ = current;
    setText(label);
    updateTooltip();
    updateGeometry();
    update();
}

QMenu* MenuPicker::buildMenu()
{
    auto* menu = new QMenu(this);
    // The menu is a child of the picker, so without this each opening would leave one more behind
    // until the picker goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (int i = 0; i < titles_.size(); ++i) {
        // Titles may be the user's words (a layout's or an application's name).
        QAction* action = menu->addAction(MenuText::escaped(titles_[i]));
        action->setCheckable(true);
        // With current_ at -1 no action is checked.
        action->setChecked(i == current_);
        action->setEnabled(!unavailable_.contains(i));
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] {
            if (onChoose)
                onChoose(i);
        });
    }
    return menu;
}

void MenuPicker::open()
{
    QMenu* menu = buildMenu();
    // popup returns at once; the choice arrives later through the triggered connections.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

int MenuPicker::titleWidth() const
{
    // Rounded up: to the nearest pixel, a title's room may fall a fraction short of it, and the
    // title is then cut short where the row has room to spare.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
}

QSize MenuPicker::sizeHint() const
{
    int width = kMenuPadding + titleWidth() + kMenuSpacing + kMenuChevronFont + kMenuPadding;
    return {width, kMenuHeight};
}

QSize MenuPicker::minimumSizeHint() const
{
    // A title 60 wide asks for 60, one 200 wide for 96, so a short title keeps its whole width and
    // a long one may be cut.
    int room = std::min(titleWidth(), kMenuMinTextWidth);
    return {kMenuPadding + room + kMenuSpacing + kMenuChevronFont + kMenuPadding, kMenuHeight};
}

int MenuPicker::textRoom() const
{
    return std::max(0, width() - kMenuPadding - kMenuSpacing - kMenuChevronFont - kMenuPadding);
}

QString MenuPicker::shownText() const { return fontMetrics().elidedText(text(), Qt::ElideRight, textRoom()); }

bool MenuPicker::isElided() const { return shownText() != text(); }

void MenuPicker::updateTooltip() { setToolTip(isElided() ? text() : QString()); }

void MenuPicker::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    updateTooltip();
}

void MenuPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kPillDisabledOpacity);
    const QString shown = shownText();
    QRect textRect(kMenuPadding, 0, fontMetrics().horizontalAdvance(shown), height());
    painter.setPen(primary(palette()));
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
    QPixmap chevron
        = SymbolRegistry::pixmap("chevron.down", kMenuChevronFont, secondary(palette()), devicePixelRatioF());
    // QRect::right() is left + width - 1, so the 1 gives the true edge; the chevron follows the
    // text as drawn, cut short or not.
    painter.drawPixmap(
        QPointF(textRect.right() + 1 + kMenuSpacing, (height() - kMenuChevronFont) / 2.0), chevron);
    if (hasFocus()) {
        // Undoes the dimming above, so that the ring is drawn at full strength.
        painter.setOpacity(1);
        painter.setPen(focusRingPen(palette()));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kPillRadius, kPillRadius);
    }
}

} // namespace orvane
