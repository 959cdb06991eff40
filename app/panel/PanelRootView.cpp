/*
 * Draws the panel's card and keeps the list, answer and emoji screens in step with the model. Each
 * change of the model runs sync, which builds the named screen if needed, brings it to the front
 * and pushes the model's state into it. User actions travel the other way, through callbacks given
 * to the views when they are built. The list is compared with what it last showed, so that costly
 * row resets and scrolling happen only when their causes change.
 */
#include "app/panel/PanelRootView.h"

#include "app/panel/ActionListView.h"
#include "app/panel/EmojiGridView.h"
#include "app/panel/PanelEngine.h"
#include "app/panel/PanelListModel.h"
#include "app/panel/PanelStyle.h"
#include "app/panel/ResultView.h"
#include "app/runtime/AppModel.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>

namespace lexora {
namespace {

constexpr double kFillOpacity = 0.96;
constexpr double kOutlineOpacity = 0.6;

} // namespace

namespace {

// Copies the engine's menu into the view's own type, entry by entry in the same order, so that the
// selection index and the index sent back to runMenuEntry mean the same entry.
ActionsMenuView::Menu menuOf(const PanelEngine::ActionsMenu& menu)
{
    ActionsMenuView::Menu out{menu.title, {}, menu.selection};
    for (const auto& entry : menu.entries)
        out.entries.push_back({entry.id, entry.title, entry.icon, entry.keys});
    return out;
}

} // namespace

// The delegated constructor has already made the card and the stacked layout that addScreen needs.
// The callbacks hold the model by reference, so it must outlive these views.
PanelRootView::PanelRootView(PanelEngine& model, QWidget* parent)
    : PanelRootView(parent)
{
    model_ = &model;
    list_ = new ActionListView({[&model](const std::string& query) { model.setQuery(query); },
        [&model](int64_t index) { model.activate(index); },
        [&model](const PanelItemID& id) { model.app().history.togglePin(id); },
        [&model](int64_t index) { model.runMenuEntry(index); }, [&model] { model.toggleActionsMenu(); },
        [&model] { model.openSettings(std::nullopt); }});
    addScreen(Screen::list, list_);
    // sync reads model_ and list_, so both are set before this. The direct call below shows the
    // model's present state without waiting for a change.
    modelRule_ = model.changed.subscribe([this] { sync(); });
    sync();
}

// The answer and emoji screens are built when first shown: the hotkey opens the list, and many
// sessions never show the others, whose widgets would otherwise be resident from the launch on.
void PanelRootView::build(Screen screen)
{
    PanelEngine& model = *model_;
    // The null checks make repeated calls harmless: sync calls this on every change, and a screen
    // is built once and then kept. The list has no branch because the constructor makes it.
    if (screen == Screen::result && !result_) {
        result_ = new ResultView(model.ai(),
            {[&model] { model.backToList(); },
                [&model](std::optional<SettingsSection> s) { model.openSettings(s); },
                [&model] { model.toggleActionsMenu(); },
                [&model](int64_t index) { model.runMenuEntry(index); }});
        addScreen(Screen::result, result_);
    } else if (screen == Screen::emoji && !emoji_) {
        emoji_ = new EmojiGridView(
            model.emoji(), model.app().emoji, [&model] { model.openSettings(std::nullopt); });
        addScreen(Screen::emoji, emoji_);
    }
}

void PanelRootView::addScreen(Screen screen, QWidget* widget)
{
    // The enum's value is the slot in the array, so list, result and emoji must stay 0, 1 and 2.
    screenWidgets_[size_t(screen)] = widget;
    screens_->addWidget(widget);
    // A screen built after setDragAction missed its pass over the widget tree, so its handles are
    // hooked up here from the stored action.
    if (dragAction_)
        PanelDragHandle::installAll(widget, *dragAction_);
}

void PanelRootView::setDragAction(const PanelDragAction& action)
{
    dragAction_ = action;
    PanelDragHandle::installAll(this, action);
}

void PanelRootView::sync()
{
    PanelEngine& model = *model_;
    // The cast goes by number, so both Screen enums must keep the same order. Building comes
    // first: showScreen passes over an empty slot, and the switch below uses result_ and emoji_
    // without a null check.
    build(Screen(int(model.screen())));
    showScreen(Screen(int(model.screen())));
    std::optional<ActionsMenuView::Menu> menu;
    if (model.menu())
        menu = menuOf(*model.menu());
    switch (model.screen()) {
    case PanelEngine::Screen::list: {
        list_->setQuery(model.query());
        list_->setContext(model.context().text, model.context().appName);
        list_->setCalculation(model.calculation());
        std::vector<PanelItem> rows = model.visibleItems();
        // Starting a search drops the section titles and a changed pin moves a mark, though the
        // items themselves may be equal; that is why both are compared beside the rows.
        if (!list_->rows()->shows(rows) || model.isSearching() != shownSearching_
            || model.app().history.pinned.get() != shownPins_) {
            shownSearching_ = model.isSearching();
            shownPins_ = model.app().history.pinned.get();
            list_->setRows(std::move(rows), shownSearching_, shownPins_);
        }
        // The opening's number is part of the pair, so a new opening with the same query still
        // scrolls up. The value starts empty, so the first sync scrolls as well; moving the
        // selection does not.
        if (std::pair search{model.openID(), model.query()}; search != shownSearch_) {
            shownSearch_ = search;
            list_->scrollToTop();
        }
        // The selection is an index into the rows, so it is set after them.
        list_->setSelection(model.selection());
        list_->setNotice(model.notice());
        list_->setMenu(menu);
        list_->setFocusToken(model.focusToken());
        break;
    }
    case PanelEngine::Screen::result:
        result_->setContextText(model.context().text);
        result_->setMenu(menu);
        break;
    case PanelEngine::Screen::emoji:
        emoji_->setFocusToken(model.focusToken());
        emoji_->setCommandHeld(model.commandHeld());
        break;
    }
}

// Builds the frame shared by both constructors: a fixed-size window content with an empty card
// inside the band. Screens come later, through addScreen.
PanelRootView::PanelRootView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("panelRoot");
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(
        PanelStyle::kCardWidth + 2 * PanelStyle::kBand, PanelStyle::kCardHeight + 2 * PanelStyle::kBand);
    card_ = new QWidget(this);
    card_->setObjectName("panelCard");
    card_->setGeometry(PanelStyle::kBand, PanelStyle::kBand, PanelStyle::kCardWidth, PanelStyle::kCardHeight);
    // Nothing of a screen shows outside the rounded card.
    card_->setMask(PanelStyle::cardRegion(card_->rect()));
    screens_ = new QStackedLayout(card_);
    screens_->setContentsMargins(0, 0, 0, 0);
}

void PanelRootView::setScreens(QWidget* list, QWidget* result, QWidget* emoji)
{
    addScreen(Screen::list, list);
    addScreen(Screen::result, result);
    addScreen(Screen::emoji, emoji);
    // A stacked layout makes the first widget added current, so the screen chosen earlier has to
    // be brought forward again.
    showScreen(screen_);
}

void PanelRootView::showScreen(Screen screen)
{
    // Recorded even when the slot is still empty, so that a screen named before setScreens appears
    // once the widgets arrive.
    screen_ = screen;
    if (QWidget* widget = screenWidgets_[size_t(screen)])
        screens_->setCurrentWidget(widget);
}

QWidget* PanelRootView::current() const { return screens_->currentWidget(); }

void PanelRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF card(PanelStyle::kBand, PanelStyle::kBand, PanelStyle::kCardWidth, PanelStyle::kCardHeight);
    QColor fill = palette().color(QPalette::Base);
    // Without a compositor the window is cut to the card's pixels and shows them as painted: an
    // antialiased edge's transparent part would be near-black, so every pixel inside is filled,
    // and the shadow, outside the cut, is not painted at all.
    if (QRegion masked = window()->mask(); !masked.isEmpty()) {
        // The mask is in window coordinates and the painter in this widget's: with the widget at
        // (10, 10) in the window, the region shifts by (-10, -10).
        painter.setClipRegion(masked.translated(-mapTo(window(), QPoint(0, 0))));
        painter.fillRect(card.toAlignedRect(), fill);
        // Ends the clip so that the outline below is drawn alike in both branches.
        painter.setClipping(false);
    } else {
        // The shadow goes first, so that the card's fill covers the part of it lying under the
        // card.
        PanelStyle::paintShadow(painter, card, PanelStyle::kCardRadius, 30, 14, 0.22);
        QPainterPath shape;
        shape.addRoundedRect(card, PanelStyle::kCardRadius, PanelStyle::kCardRadius);
        fill.setAlphaF(float(kFillOpacity));
        painter.fillPath(shape, fill);
    }
    // The outline is stroked inside the card's edge.
    QPainterPath inner;
    // A pen 0.5 wide reaches 0.25 to each side of its path, so an inset of 0.25 puts the stroke's
    // outer side exactly on the card's edge. The radius shrinks by the same amount to keep the
    // corners concentric.
    inner.addRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), PanelStyle::kCardRadius - 0.25,
        PanelStyle::kCardRadius - 0.25);
    QColor outline = PanelStyle::separator(palette());
    // Scales the separator's own alpha instead of replacing it: 0.5 would become 0.3.
    outline.setAlphaF(outline.alphaF() * float(kOutlineOpacity));
    painter.setPen(QPen(outline, 0.5));
    painter.drawPath(inner);
}

} // namespace lexora
