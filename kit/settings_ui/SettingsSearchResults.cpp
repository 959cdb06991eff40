#include "kit/settings_ui/SettingsSearchResults.h"

#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/settings_ui/IconTile.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SettingsTexts.h"
#include "kit/system/SymbolRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <set>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kHeaderHeight = 24;
constexpr int kTextGap = 2;

// Places of one row in canvas coordinates; `subtitle` stays a null rectangle when the entry has
// none.
struct RowLayout {
    QRect rect;
    QRect title;
    QRect subtitle;
    QRect trailing; // the control or the "Show" button
};

// `rows` matches the result group's rows by index. A group without rows keeps its header and a
// null `card`.
struct GroupLayout {
    QRect header;
    QRect card;
    std::vector<RowLayout> rows;
};

// A result that the keyboard and screen readers reach: a group's header or a row, over its
// painted place. Up and Down move between results, Return or Space opens the result's section;
// the mouse stays the canvas's.
class ResultTarget final : public QAbstractButton {
public:
    explicit ResultTarget(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    std::function<void(ResultTarget*, bool forward)> onMove;
    // The result it stands for, in reading order.
    size_t position = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(accent(palette()), 2));
        // Half of the 2 pixel pen lies outside its path; the inset of 1 keeps the ring within the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kPillRadius, kPillRadius);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Handled before the base class, which has its own arrow key moves between
            // neighbouring buttons.
            onMove(this, event->key() == Qt::Key_Down);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            click();
            return;
        default:
            QAbstractButton::keyPressEvent(event);
        }
    }
};

} // namespace

class SettingsSearchResults::Canvas final : public QWidget {
public:
    explicit Canvas(SettingsSearchResults* owner)
        : owner_(owner)
    {
        setRole(this, "page");
        setMouseTracking(false);
    }

    // Live controls outlast a change of results: they are kept by entry id, so an entry found
    // again by the next keystroke gets the same widget back.
    void setResults(const QString& query, std::vector<SettingsResultGroup> groups)
    {
        query_ = query;
        groups_ = std::move(groups);
        relayout();
    }

    // Deletes the live controls at once and leaves `layouts_` as it is; the next relayout() calls
    // the entries' factories again. A pointer whose widget is already gone is null, and deleting
    // it does nothing.
    void forgetControls()
    {
        for (auto& [id, widget] : controls_)
            delete widget.data();
        controls_.clear();
    }

    // Runs a cursor `y` down the page, giving each header and row its rectangle, then moves the
    // child widgets to match and sizes the canvas. Controls are built here on first use, since a
    // row's text width depends on the size of its control.
    void relayout()
    {
        layouts_.clear();
        QFontMetrics titleMetrics(SettingsStyle::font(kRowTitleFont));
        QFontMetrics hintMetrics(SettingsStyle::font(kHintFont));
        QFontMetrics pillMetrics(SettingsStyle::font(kPillFont, QFont::Medium));
        QSize pill(pillMetrics.horizontalAdvance(showText()) + 2 * kPillPadding, kPillHeight);
        int available = std::max(0, owner_->viewport()->width());
        // The block is centred once the view is wider than the limit: with a view of 1000 and a
        // limit of 760 it starts at (1000 - 760) / 2 = 120, and the content one side padding
        // further in.
        int block = std::min(available, kPageMaxWidth);
        int left = (available - block) / 2 + kPagePaddingH;
        int width = std::max(0, block - 2 * kPagePaddingH);
        int y = kPagePaddingV;
        // Ids of the entries whose controls take part in this layout; placeControls() hides the
        // others.
        std::map<std::string, bool> used;
        // Many entries share a subtitle ("Действие", "Сниппет"): each text is measured once.
        std::map<std::pair<QString, int>, int> subtitleHeights;
        for (size_t g = 0; g < groups_.size(); ++g) {
            if (g > 0)
                y += kPageSpacing;
            GroupLayout group;
            group.header = QRect(left, y, width, kHeaderHeight);
            y += kHeaderHeight;
            if (!groups_[g].rows.empty()) {
                y += kResultGroupSpacing;
                int top = y;
                for (size_t r = 0; r < groups_[g].rows.size(); ++r) {
                    const SettingsResultRow& row = groups_[g].rows[r];
                    // Leaves one pixel between rows, which paintEvent() fills with the divider at
                    // the lower row's top minus 1.
                    if (r > 0)
                        y += 1; // divider
                    QSize trailing = pill;
                    if (QWidget* control = controlFor(row)) {
                        // At most half the row's width, so that a wide control leaves room for the
                        // text. An entry without a control, or whose factory gives none, keeps the
                        // pill's size.
                        trailing = control->sizeHint().boundedTo(QSize(width / 2, 200));
                        used[row.id] = true;
                    }
                    // What the paddings, the gaps and the trailing item leave. The floor of 10
                    // keeps the wrapping width positive in a very narrow view.
                    int textWidth = std::max(10,
                        width - kRowPadding.left() - kRowPadding.right() - kRowSpacing - kRowSpacerMin
                            - trailing.width());
                    int titleHeight = titleMetrics.height();
                    int subtitleHeight = 0;
                    if (row.subtitle) {
                        // The width is part of the key, because the same text wraps differently
                        // beside controls of different widths.
                        auto [known, fresh] = subtitleHeights.try_emplace({*row.subtitle, textWidth}, 0);
                        if (fresh)
                            known->second = hintMetrics
                                                .boundingRect(QRect(0, 0, textWidth, 100000),
                                                    Qt::TextWordWrap, *row.subtitle)
                                                .height();
                        subtitleHeight = known->second;
                    }
                    int textHeight = titleHeight + (row.subtitle ? kTextGap + subtitleHeight : 0);
                    // With a minimum of 44 and paddings of 10, a title 16 high needs 36 and gets
                    // 44, its text starting (44 - 16) / 2 = 14 down. A subtitle of 14 makes the
                    // text 16 + 2 + 14 = 32 and the row 52, with the text 10 down.
                    int height
                        = std::max(kRowMinHeight, textHeight + kRowPadding.top() + kRowPadding.bottom());
                    RowLayout laid;
                    laid.rect = QRect(left, y, width, height);
                    int textTop = y + (height - textHeight) / 2;
                    laid.title = QRect(left + kRowPadding.left(), textTop, textWidth, titleHeight);
                    if (row.subtitle)
                        laid.subtitle = QRect(left + kRowPadding.left(), textTop + titleHeight + kTextGap,
                            textWidth, subtitleHeight);
                    laid.trailing = QRect(left + width - kRowPadding.right() - trailing.width(),
                        y + (height - trailing.height()) / 2, trailing.width(), trailing.height());
                    group.rows.push_back(laid);
                    y += height;
                }
                group.card = QRect(left, top, width, y - top);
            }
            // Added for a group without rows too, which keeps the indexes equal to those of
            // `groups_`.
            layouts_.push_back(std::move(group));
        }
        y += kPagePaddingV;
        placeControls(used);
        placeTargets();
        int height = groups_.empty() ? owner_->viewport()->height() : y;
        // Comes after placeTargets(): a shorter canvas can pull the scroll bar back, whose signal
        // calls refreshTargets(), and that must find the new `places_`. The canvas is at least as
        // high as the view, so its background fills it.
        setFixedSize(available, std::max(height, owner_->viewport()->height()));
        update();
    }

    bool showsPlaceholder() const { return groups_.empty(); }
    std::vector<QAbstractButton*> shownTargets() const
    {
        std::vector<QAbstractButton*> shown;
        for (const auto& [position, target] : made_)
            shown.push_back(target);
        return shown;
    }
    const std::vector<GroupLayout>& layouts() const { return layouts_; }
    const std::vector<SettingsResultGroup>& groups() const { return groups_; }
    // Null for an entry without a control and for one whose widget has been deleted; painting and
    // hit testing then treat the row as having a "Show" button.
    QWidget* keptControl(const std::string& id) const
    {
        auto it = controls_.find(id);
        return it == controls_.end() ? nullptr : it->second.data();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(event->rect(), pageBackground(palette()));
        if (groups_.empty()) {
            paintPlaceholder(painter);
            return;
        }
        QFont titleFont = SettingsStyle::font(kRowTitleFont);
        QFont headerFont = SettingsStyle::font(kRowTitleFont, QFont::DemiBold);
        QFont hintFont = SettingsStyle::font(kHintFont);
        QFont pillFont = SettingsStyle::font(kPillFont, QFont::Medium);
        for (size_t g = 0; g < layouts_.size(); ++g) {
            const GroupLayout& layout = layouts_[g];
            const SettingsResultGroup& group = groups_[g];
            // Uniting with a null card gives the header alone, so a group without rows is tested
            // correctly too.
            QRect extent = layout.header.united(layout.card);
            if (!extent.intersects(event->rect()))
                continue;
            // Header: tile, title, chevron.
            QRectF tile(layout.header.left(), layout.header.center().y() - kResultTile / 2.0 + 0.5,
                kResultTile, kResultTile);
            IconTile::paint(
                painter, tile, group.info.symbol, fromRgb(group.info.tint), kTileCorner, kTileSymbol);
            painter.setFont(headerFont);
            painter.setPen(primary(palette()));
            QString title = QString::fromStdString(group.info.title);
            int titleWidth = painter.fontMetrics().horizontalAdvance(title);
            // The 2 spare pixels are counted again in the chevron's x below; change both together.
            painter.drawText(QRect(int(tile.right()) + kResultGroupSpacing, layout.header.top(),
                                 titleWidth + 2, layout.header.height()),
                Qt::AlignVCenter | Qt::AlignLeft, title);
            QPixmap chevron = SymbolRegistry::pixmap(
                "chevron.right", kResultChevronFont, secondary(palette()), devicePixelRatioF());
            painter.drawPixmap(QPointF(tile.right() + kResultGroupSpacing * 2 + titleWidth + 2,
                                   layout.header.center().y() - kResultChevronFont / 2.0 + 0.5),
                chevron);
            if (layout.rows.empty())
                continue;
            QPainterPath card;
            card.addRoundedRect(QRectF(layout.card), kCardRadius, kCardRadius);
            painter.fillPath(card, cardFill(palette()));
            for (size_t r = 0; r < layout.rows.size(); ++r) {
                const RowLayout& row = layout.rows[r];
                if (!row.rect.intersects(event->rect()))
                    continue;
                const SettingsResultRow& entry = group.rows[r];
                if (r > 0)
                    painter.fillRect(QRect(row.rect.left() + kDividerInset, row.rect.top() - 1,
                                         row.rect.width() - 2 * kDividerInset, 1),
                        quaternary(palette()));
                painter.setFont(titleFont);
                painter.setPen(primary(palette()));
                // The layout gives the title a single line, so a longer one is cut with an
                // ellipsis at the measured width.
                painter.drawText(row.title, Qt::AlignLeft | Qt::AlignVCenter,
                    painter.fontMetrics().elidedText(entry.title, Qt::ElideRight, row.title.width()));
                if (entry.subtitle) {
                    painter.setFont(hintFont);
                    painter.setPen(secondary(palette()));
                    // The font and the word wrap must stay those that relayout() measured with, or
                    // the text no longer fits its rectangle.
                    painter.drawText(
                        row.subtitle, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, *entry.subtitle);
                }
                // A live control is a child widget over this place and paints itself.
                if (!keptControl(entry.id))
                    paintPill(painter, row.trailing, pillFont, pressed_ == std::pair{int(g), int(r)});
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        pressed_ = hit(event->position().toPoint());
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        auto target = hit(event->position().toPoint());
        // Cleared before onOpen runs, so the press is over whatever the handler does.
        auto pressed = std::exchange(pressed_, std::pair{-1, -1});
        update();
        // A click counts when press and release hit the same place. The second test is needed
        // because two misses are equal as well, both (-1, -1).
        if (target != pressed || target.first < 0)
            return;
        if (owner_->onOpen) {
            const SettingsResultGroup& group = groups_[size_t(target.first)];
            // An empty title stands for the section's page as a whole, a row's title for its place
            // on that page.
            owner_->onOpen(group.section, target.second < 0 ? QString() : group.rows[size_t(target.second)].title);
        }
    }

private:
    // Used both to measure the pill and to draw it, so the two agree in every language.
    static QString showText() { return QString::fromStdString(SettingsTexts::localized("Show")); }

    // (group, -1) for a header, (group, row) for a "Show" button, (-1, -1) for nothing.
    std::pair<int, int> hit(QPoint point) const
    {
        for (size_t g = 0; g < layouts_.size(); ++g) {
            // The header reacts over the full width of the block, not just over its icon and
            // title.
            if (layouts_[g].header.contains(point))
                return {int(g), -1};
            for (size_t r = 0; r < layouts_[g].rows.size(); ++r)
                if (!keptControl(groups_[g].rows[r].id) && layouts_[g].rows[r].trailing.contains(point))
                    return {int(g), int(r)};
        }
        return {-1, -1};
    }

    // Gives the entry's live control and calls its factory whenever the kept pointer is null: on
    // first use, after the widget was deleted, or again at each layout if the factory gave none.
    QWidget* controlFor(const SettingsResultRow& row)
    {
        if (!row.control)
            return nullptr;
        auto& kept = controls_[row.id];
        if (!kept) {
            kept = row.control();
            // The canvas takes the widget over as its child; it stays hidden until placeControls()
            // shows it.
            if (kept)
                kept->setParent(this);
        }
        return kept.data();
    }

    void placeControls(const std::map<std::string, bool>& used)
    {
        // Controls of entries no longer found are hidden rather than deleted, so they keep their
        // state for when the entry returns.
        for (auto& [id, widget] : controls_)
            if (widget && !used.count(id))
                widget->hide();
        for (size_t g = 0; g < layouts_.size(); ++g)
            for (size_t r = 0; r < layouts_[g].rows.size(); ++r)
                if (QWidget* control = keptControl(groups_[g].rows[r].id)) {
                    control->setGeometry(layouts_[g].rows[r].trailing);
                    control->show();
                }
    }

    // What each header and row offers the keyboard and screen readers, in reading order.
    void placeTargets()
    {
        places_.clear();
        for (size_t g = 0; g < layouts_.size(); ++g) {
            const SettingsResultGroup& group = groups_[g];
            places_.push_back({layouts_[g].header, QString::fromStdString(group.info.title), QString(),
                group.section, false});
            for (size_t r = 0; r < layouts_[g].rows.size(); ++r)
                places_.push_back({layouts_[g].rows[r].rect, group.rows[r].title,
                    group.rows[r].subtitle.value_or(QString()), group.section, true});
        }
        // A stand-in keeps its place in reading order across layouts, so that the focused one is
        // never hidden by a keystroke or a resize.
        for (auto it = made_.begin(); it != made_.end();) {
            if (it->first < places_.size()) {
                configure(it->second, it->first);
                ++it;
                continue;
            }
            retire(it->second);
            it = made_.erase(it);
        }
        refreshTargets();
    }

public:
    // What Return in the search field opens: the first found entry at its place, as its "Show"
    // does; a section's header only when no entry was found.
    bool openFirst()
    {
        if (places_.empty() || !owner_->onOpen)
            return false;
        auto entry = std::find_if(places_.begin(), places_.end(), [](const TargetPlace& place) { return place.isEntry; });
        // A copy, because a handler that sets new results rebuilds `places_` during the call.
        const TargetPlace place = entry != places_.end() ? *entry : places_.front();
        owner_->onOpen(place.section, place.isEntry ? place.name : QString());
        return true;
    }

    // A stand-in exists only for the results in or near the view, the first and the last, and the
    // focused one and those beside it: a search that finds thousands stays as quick as one that
    // finds a few, and Tab and the arrows still walk every result in order.
    void refreshTargets()
    {
        if (refreshingTargets_)
            return;
        refreshingTargets_ = true;
        std::set<size_t> wanted;
        if (!places_.empty()) {
            // The ends let Tab enter the results from either side, and focusFirst() relies on
            // position 0 being there. With a single result both are 0 and the set holds it once.
            wanted.insert({0, places_.size() - 1});
            const int top = owner_->verticalScrollBar()->value();
            const int height = owner_->isVisible() ? owner_->viewport()->height() : kUnplacedHeight;
            // Finds the first place that ends at or below the top of the view, without walking the
            // thousands before it.
            auto first = std::lower_bound(places_.begin(), places_.end(), top,
                [](const TargetPlace& place, int y) { return place.rect.bottom() < y; });
            size_t from = size_t(first - places_.begin());
            // Tested before subtracting, as an unsigned value would wrap below zero. With places
            // 10 to 15 in view, `from` becomes 8 and `to` goes from 16 to 18, so 8 to 17 are
            // wanted.
            from = from > kSpareTargets ? from - kSpareTargets : 0;
            size_t to = from;
            while (to < places_.size() && places_[to].rect.top() <= top + height)
                ++to;
            to = std::min(to + kSpareTargets, places_.size());
            for (size_t i = from; i < to; ++i)
                wanted.insert(i);
            // Keeps the focused result even when scrolled out of view, with a neighbour on either
            // side for Tab: focus on 40 asks for 39 to 41. Both bounds are clamped to the list.
            if (auto* focused = dynamic_cast<ResultTarget*>(QApplication::focusWidget());
                focused && isAncestorOf(focused))
                for (size_t i = focused->position > 0 ? focused->position - 1 : 0;
                     i <= std::min(focused->position + 1, places_.size() - 1); ++i)
                    wanted.insert(i);
        }
        // Goes before the making of new ones, so that bring() can reuse what is put aside here.
        for (auto it = made_.begin(); it != made_.end();) {
            if (wanted.count(it->first)) {
                ++it;
                continue;
            }
            retire(it->second);
            it = made_.erase(it);
        }
        bool madeAny = false;
        for (size_t position : wanted)
            if (!made_.count(position)) {
                made_[position] = bring(position);
                madeAny = true;
            }
        if (madeAny)
            chainTargets();
        restack();
        refreshingTargets_ = false;
    }

private:
    static constexpr size_t kSpareTargets = 2;
    // The view's height taken before the results are shown.
    static constexpr int kUnplacedHeight = 1080;

    // One header or whole row. `name` is what screen readers read and, for an entry, also the
    // title given to onOpen.
    struct TargetPlace {
        QRect rect;
        QString name;
        QString description;
        int section = 0;
        // A row leads to its entry's place on the page; a header to the page.
        bool isEntry = false;
    };

    // A stand-in for the result at `position`, from those put aside or new.
    ResultTarget* bring(size_t position)
    {
        ResultTarget* target = nullptr;
        if (!spare_.empty()) {
            target = spare_.back();
            spare_.pop_back();
        } else {
            target = new ResultTarget(this);
            target->onMove = [this](ResultTarget* from, bool forward) { move(from, forward); };
            // Reads the position at the time of the click, so a button reused for another result
            // opens that one without a new connection.
            connect(target, &QAbstractButton::clicked, this, [this, target] {
                if (owner_->onOpen && target->position < places_.size()) {
                    const TargetPlace& place = places_[target->position];
                    owner_->onOpen(place.section, place.isEntry ? place.name : QString());
                }
            });
        }
        configure(target, position);
        // Shown after configure(), so a reused button does not appear at its former place.
        target->show();
        return target;
    }

    // `position` must be within `places_`; the callers check this.
    void configure(ResultTarget* target, size_t position)
    {
        const TargetPlace& place = places_[position];
        target->position = position;
        target->setGeometry(place.rect);
        target->setAccessibleName(place.name);
        target->setAccessibleDescription(place.description);
    }

    // Screen readers list a widget's children in stacking order: the stand-ins go beneath the live
    // controls in reading order, the first at the bottom.
    void restack()
    {
        // lower() puts a widget beneath its siblings, so the walk goes backwards: lowering 2, 1
        // and then 0 leaves 0 at the bottom.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            it->second->lower();
    }

    // Puts the button aside for bring(). The caller must also drop it from `made_`, or one button
    // would serve as both spare and shown.
    void retire(ResultTarget* target)
    {
        target->hide();
        spare_.push_back(target);
    }

    // Tab walks the stand-ins in reading order: those made later are put back in their place.
    void chainTargets()
    {
        const Qt::FocusPolicy own = focusPolicy();
        // setTabOrder() passes over a widget that accepts no focus, so the canvas accepts Tab
        // while it heads the chain and gets its own policy back afterwards.
        setFocusPolicy(Qt::TabFocus);
        QWidget* previous = this;
        for (const auto& [position, target] : made_) {
            QWidget::setTabOrder(previous, target);
            previous = target;
        }
        setFocusPolicy(own);
    }

    void move(ResultTarget* from, bool forward)
    {
        const size_t position = from->position;
        if ((!forward && position == 0) || (forward && position + 1 >= places_.size()))
            return;
        const size_t next = forward ? position + 1 : position - 1;
        ResultTarget* target = nullptr;
        if (auto made = made_.find(next); made != made_.end()) {
            target = made->second;
        } else {
            target = made_[next] = bring(next);
            chainTargets();
        }
        target->setFocus(Qt::TabFocusReason);
        owner_->ensureWidgetVisible(target);
        refreshTargets();
    }

    void paintPill(QPainter& painter, const QRect& rect, const QFont& font, bool pressed) const
    {
        // Saved and restored so that the pressed opacity does not carry over to the rows painted
        // next.
        painter.save();
        painter.setOpacity(pressed ? kPillPressedOpacity : 1.0);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect), kPillRadius, kPillRadius);
        painter.fillPath(shape, fieldFill(palette()));
        painter.setFont(font);
        painter.setPen(primary(palette()));
        painter.drawText(rect, Qt::AlignCenter, showText());
        painter.restore();
    }

    void paintPlaceholder(QPainter& painter) const
    {
        // The view's rectangle serves as canvas coordinates here, since without groups the canvas
        // is exactly as large as the view.
        QRect area = owner_->viewport()->rect();
        painter.setPen(secondary(palette()));
        painter.setFont(SettingsStyle::font(17, QFont::DemiBold));
        QString title = QString::fromStdString(DiagnosticsTexts::formatted(
            SettingsTexts::localized("No Results for “%1”"), query_.toStdString()));
        // The title's box ends at the middle with the text at its bottom, and the hint starts 6
        // below the middle, so the pair stays together around it.
        QRect titleRect(area.left() + 20, area.center().y() - 30, area.width() - 40, 30);
        painter.drawText(titleRect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, title);
        painter.setFont(SettingsStyle::font(kRowTitleFont));
        painter.setPen(tertiary(palette()));
        painter.drawText(QRect(area.left() + 20, area.center().y() + 6, area.width() - 40, 40),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
            QString::fromStdString(SettingsTexts::localized("Check the spelling or try a new search.")));
    }

    SettingsSearchResults* owner_;
    QString query_;
    std::vector<SettingsResultGroup> groups_;
    std::vector<GroupLayout> layouts_;
    // By entry id, including controls hidden for now. The pointers turn null if a widget is
    // deleted elsewhere.
    std::map<std::string, QPointer<QWidget>> controls_;
    // What hit() gave for the press under way, (-1, -1) when there is none.
    std::pair<int, int> pressed_{-1, -1};
    std::vector<TargetPlace> places_;
    std::map<size_t, ResultTarget*> made_;
    std::vector<ResultTarget*> spare_;
    bool refreshingTargets_ = false;
};

SettingsSearchResults::SettingsSearchResults(QWidget* parent)
    : QScrollArea(parent)
    , canvas_(new Canvas(this))
{
    setRole(this, "page");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas sets its own size in relayout(); a resizable widget would be sized by the scroll
    // area instead.
    setWidgetResizable(false);
    setWidget(canvas_);
    // With the canvas as context, both connections end when it is destroyed.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, canvas_, [this] { canvas_->refreshTargets(); });
    connect(qApp, &QApplication::focusChanged, canvas_, [this](QWidget* old, QWidget* now) {
        if ((old && canvas_->isAncestorOf(old)) || (now && canvas_->isAncestorOf(now)))
            canvas_->refreshTargets();
    });
}

SettingsSearchResults::~SettingsSearchResults() = default;

void SettingsSearchResults::setResults(const QString& query, std::vector<SettingsResultGroup> groups)
{
    canvas_->setResults(query, std::move(groups));
}

void SettingsSearchResults::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Wrapping and centring follow the view's width, so a resize measures everything again.
    canvas_->relayout();
}

void SettingsSearchResults::keyPressEvent(QKeyEvent* event)
{
    // Reached by the keys a result or a control left unused.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && onEscape) {
        // Returning here consumes the key, so the base class does not see it.
        onEscape();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void SettingsSearchResults::forgetControls() { canvas_->forgetControls(); }

bool SettingsSearchResults::focusFirst()
{
    auto shown = canvas_->shownTargets();
    if (shown.empty())
        return false;
    shown.front()->setFocus(Qt::TabFocusReason);
    ensureWidgetVisible(shown.front());
    return true;
}

bool SettingsSearchResults::openFirst() { return canvas_->openFirst(); }

QWidget* SettingsSearchResults::canvas() const { return canvas_; }
int SettingsSearchResults::groupCount() const { return int(canvas_->groups().size()); }
bool SettingsSearchResults::showsPlaceholder() const { return canvas_->showsPlaceholder(); }
// The index must be below groupCount(); like the accessors after it, this does not check.
QRect SettingsSearchResults::headerRect(int group) const { return canvas_->layouts()[size_t(group)].header; }
QRect SettingsSearchResults::cardRect(int group) const { return canvas_->layouts()[size_t(group)].card; }

QWidget* SettingsSearchResults::control(int group, int row) const
{
    return canvas_->keptControl(canvas_->groups()[size_t(group)].rows[size_t(row)].id);
}

std::vector<QAbstractButton*> SettingsSearchResults::resultButtons() const { return canvas_->shownTargets(); }

// In canvas coordinates, and empty when a live control takes the button's place.
std::optional<QRect> SettingsSearchResults::showButtonRect(int group, int row) const
{
    if (control(group, row))
        return std::nullopt;
    return canvas_->layouts()[size_t(group)].rows[size_t(row)].trailing;
}

} // namespace orvane
