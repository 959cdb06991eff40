/*
 * Assembles the emoji screen from a search field, a scrolled canvas and a footer, and keeps them
 * in step with the picker and the store. User input goes into the picker, and subscriptions bring
 * the changes back: those that can move frames go through changed, while a new selection only
 * repaints, renews the footer and scrolls.
 */
#include "app/panel/EmojiGridView.h"

#include "app/panel/EmojiGridCanvas.h"
#include "app/panel/EmojiPickerModel.h"
#include "app/panel/FooterButton.h"
#include "app/panel/KeyCap.h"
#include "app/panel/PanelFooterBar.h"
#include "app/panel/PanelSearchField.h"
#include "app/panel/PanelStyle.h"
#include "app/stores/EmojiStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lexora {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

} // namespace

EmojiGridView::EmojiGridView(
    EmojiPickerModel& picker, EmojiStore& store, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent)
    , picker_(picker)
    , store_(store)
{
    setObjectName("emojiScreen");
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    search_ = new PanelSearchField("Поиск эмодзи: сердце, огонь, smile…", this);
    search_->setText(qs(*picker_.query));
    // The query runs both ways: typing sets it here, and the subscription below writes a change
    // made elsewhere back into the field.
    search_->onChange = [this](const QString& text) { picker_.query.set(text.toStdString()); };
    stack->addWidget(search_);
    stack->addWidget(PanelStyle::divider(this));

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("emojiScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    // The canvas follows the width of the viewport, while the minimum height it sets in relayout
    // makes the content scroll.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    canvas_ = new EmojiGridCanvas(picker_, store_, glyphs_);
    // The canvas is created without a parent; setWidget makes the scroll area its owner.
    scroll_->setWidget(canvas_);
    scroll_->setStyleSheet("QScrollArea { background: transparent; }");
    stack->addWidget(scroll_, 1);

    footer_ = new PanelFooterBar(std::move(openSettings), this);
    stack->addWidget(footer_);

    rules_.push_back(picker_.query.subscribe([this](const std::string& query) {
        search_->setText(qs(query));
        changed();
    }));
    rules_.push_back(picker_.results.subscribe([this](const auto&) { changed(); }));
    rules_.push_back(picker_.drag.subscribe([this](const auto&) { changed(); }));
    // Pins can change in the store without a change of query or results, so they need their own
    // subscription.
    rules_.push_back(store_.pinned.subscribe([this](const auto&) { changed(); }));
    rules_.push_back(picker_.selection.subscribe([this](int64_t) {
        // No frame depends on the selection, so a repaint is enough and relayout is left out.
        canvas_->update();
        renderFooter();
        scrollToSelection();
    }));
    renderFooter();
}

void EmojiGridView::setFocusToken(int64_t token) { search_->setFocusToken(token); }

void EmojiGridView::setCommandHeld(bool held) { canvas_->setCommandHeld(held); }

// The canvas copies the pins and computes its frames only in relayout; a plain update would paint
// the old ones.
void EmojiGridView::changed()
{
    canvas_->relayout();
    renderFooter();
}

void EmojiGridView::scrollToSelection()
{
    int64_t selection = *picker_.selection;
    if (selection >= int64_t(picker_.pinned().size())) {
        // The margins are half a cell around its centre, so the whole cell comes into view: 25 and
        // 23 for a cell of 50 by 46.
        if (auto cell = canvas_->cellRect(selection))
            scroll_->ensureVisible(
                cell->center().x(), cell->center().y(), cell->width() / 2, cell->height() / 2);
    } else if (selection >= 0 && canvas_->pinnedShown()) {
        // For a pin the view goes to the top of the section, so that its header shows too.
        scroll_->verticalScrollBar()->setValue(int(canvas_->pinnedArea().top()));
    }
}

// Builds both sides anew each time, so they are cleared first or the widgets would pile up.
// Without a selected entry the left side shows the screen's title.
void EmojiGridView::renderFooter()
{
    PanelFooterBar::clear(footer_->leading());
    PanelFooterBar::clear(footer_->trailing());
    std::optional<Emoji> selected = picker_.entry(*picker_.selection);

    if (selected) {
        QLabel* glyph
            = PanelStyle::label(qs(selected->e), 16, QFont::Normal, PanelStyle::Tone::primary, footer_);
        // Replaces the text font from the label helper, so the glyph is drawn with the same emoji
        // font as in the grid.
        glyph->setFont(EmojiGlyphCache::font(16));
        glyph->setObjectName("emojiSelected");
        footer_->leading()->addWidget(glyph);
        // The English name stands in when the Russian one is empty.
        QLabel* name = PanelStyle::label(qs(selected->ru.empty() ? selected->en : selected->ru),
            PanelStyle::kCaptionFont, QFont::Normal, PanelStyle::Tone::primary, footer_);
        name->setObjectName("emojiName");
        footer_->leading()->addWidget(name);
    } else {
        footer_->leading()->addWidget(PanelStyle::label(
            "Эмодзи", PanelStyle::kCaptionFont, QFont::Normal, PanelStyle::Tone::secondary, footer_));
    }
    footer_->trailing()->addWidget(new FooterButton(
        "Вставить", {"↵"}, [this] { picker_.insertSelected(); }, footer_));
    footer_->trailing()->addWidget(new FooterSeparator(footer_));
    // Asks the store rather than the position of the selection, so an emoji selected in the grid
    // is also recognised as pinned.
    bool pinned = selected && store_.stored(selected->e).has_value();
    footer_->trailing()->addWidget(new FooterButton(
        pinned ? "Открепить" : "Закрепить", {kCommandKey, "P"}, [this] { picker_.togglePinSelected(); },
        footer_));
}

} // namespace lexora
