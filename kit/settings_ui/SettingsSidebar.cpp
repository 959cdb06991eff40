/*
 * Builds the sidebar as one column and turns its list, search field and key presses into calls on
 * the owner's callbacks. The list holds section rows and blank gap rows, so a section number and a
 * list row can differ: rows_ leads from section to row, and the data under kSectionRole leads
 * back. What the user selects goes out through onSelect, while setSelected silences the list, so a
 * choice made by the owner does not come back to it. The delegate paints and sizes both kinds of
 * row from that same data.
 */
#include "kit/settings_ui/SettingsSidebar.h"

#include "kit/settings_ui/AppHeader.h"
#include "kit/settings_ui/IconTile.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SettingsTexts.h"

#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kRowHeight = 30;
// Room left of a row's tile and right of its title.
constexpr int kTileInset = 6;
constexpr int kTextInset = 4;
constexpr int kBlockGap = 10;
// Holds the flattened section number. Gap rows leave it unset, and that is how the delegate and
// the click handlers tell them apart.
constexpr int kSectionRole = Qt::UserRole + 1;
constexpr int kSymbolRole = Qt::UserRole + 2;
constexpr int kTintRole = Qt::UserRole + 3;

// Paints a section row: the selection ground, the icon tile and the title.
class SectionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A gap row stays blank; its height alone separates the blocks.
        if (!index.data(kSectionRole).isValid())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // One pixel less above and below keeps the grounds of neighbouring rows apart: a row 30
        // high gets a ground 28 high.
        QRectF row = QRectF(option.rect).adjusted(0, 1, 0, -1);
        if (option.state & QStyle::State_Selected) {
            QPainterPath ground;
            ground.addRoundedRect(row, 6, 6);
            painter->fillPath(ground, withAlpha(primary(option.palette), 0.1));
        }
        // Centred on the row: with the row at 0 to 30 the centre is 15, so the 22 pixel tile runs
        // from 4 to 26.
        double tileTop = row.center().y() - kSidebarTile / 2.0;
        QRectF tile(row.left() + kTileInset, tileTop, kSidebarTile, kSidebarTile);
        IconTile::paint(*painter, tile, index.data(kSymbolRole).toString().toStdString(),
            fromRgb(index.data(kTintRole).toUInt()), kTileCorner, kTileSymbol);
        // The list paints no focus of its own: the row the arrow keys move from shows it.
        if (option.state & QStyle::State_HasFocus) {
            // The 2 pixel pen straddles its path. With the path 0.75 inside the ground, the ring
            // reaches 0.25 beyond it, within the pixel left free above and below.
            painter->setPen(focusRingPen(option.palette));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(row.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        }
        painter->setFont(SettingsStyle::font(kRowTitleFont));
        painter->setPen(primary(option.palette));
        // The title gets what the fixed parts leave. In a row 200 wide the tile ends at 28, the
        // text starts at 37 and is 159 wide, ending 4 before the edge.
        QRectF text(tile.right() + kSidebarRowSpacing, row.top(),
            row.right() - tile.right() - kSidebarRowSpacing - kTextInset, row.height());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            painter->fontMetrics().elidedText(
                index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(text.width())));
        painter->restore();
    }

    // A row takes the list's width, whatever it is: its title elides. Asking for more would lay
    // rows out past a narrow list's edge, where the list, which has no sideways bar, shifts them.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The width is the sum of the fixed parts without a title, 6 + 22 + 9 + 4 = 41.
        return {kTileInset + kSidebarTile + kSidebarRowSpacing + kTextInset,
            index.data(kSectionRole).isValid() ? kRowHeight : kBlockGap};
    }
};

} // namespace

// The widgets made here without a parent, and the footer handed in, become children of the
// sidebar's widget tree when the layouts take them, so they are deleted with it. The footer may be
// null.
SettingsSidebar::SettingsSidebar(const std::vector<std::vector<SettingsSectionInfo>>& blocks,
    const QString& headerSubtitle, QWidget* footer, QWidget* parent)
    : QWidget(parent)
    , header_(new AppHeader(headerSubtitle))
    , search_(new SearchField(QString::fromStdString(SettingsTexts::localized("Search settings…"))))
    , list_(new QListWidget)
    , footer_(footer)
{
    setRole(this, "sidebar");
    setMinimumWidth(kSidebarMinWidth);
    setMaximumWidth(kSidebarMaxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(8);
    column->addWidget(header_);
    column->addSpacing(kSidebarHeaderGap);
    column->addWidget(search_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setItemDelegate(new SectionDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate draws the ring on the row itself; the macOS ring around the whole list would be
    // a second one.
    list_->setAttribute(Qt::WA_MacShowFocusRect, false);
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    // Counts on across the blocks while gaps take up rows. Blocks of two and three sections give
    // sections 0 to 4 the rows 0, 1, 3, 4 and 5, with the gap at row 2.
    int section = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (b > 0) {
            auto* gap = new QListWidgetItem(list_);
            // Without flags the gap is neither enabled nor selectable, so the arrow keys pass over
            // it.
            gap->setFlags(Qt::NoItemFlags);
        }
        for (const SettingsSectionInfo& info : blocks[b]) {
            auto* item = new QListWidgetItem(QString::fromStdString(info.title), list_);
            item->setData(kSectionRole, section++);
            item->setData(kSymbolRole, QString::fromStdString(info.symbol));
            item->setData(kTintRole, info.tint);
            // Rows are stored as plain numbers. They stay right because this class only hides rows
            // afterwards; inserting or removing one would shift the mapping.
            rows_.push_back(list_->row(item));
        }
    }
    // The stretch gives the list all spare height, which keeps the footer at the bottom.
    column->addWidget(list_, 1);
    if (footer_) {
        auto* inset = new QWidget(this);
        auto* box = new QVBoxLayout(inset);
        box->setContentsMargins(
            kSidebarFooterPadding, kSidebarFooterPadding, kSidebarFooterPadding, kSidebarFooterPadding);
        box->addWidget(footer_, 0, Qt::AlignHCenter);
        column->addWidget(inset);
    } else {
        // The column has no bottom margin, since a footer brings its own padding; this space
        // stands in for it.
        column->addSpacing(10);
    }
    list_->setAccessibleName(QString::fromStdString(SettingsTexts::localized("Sections")));
    // The selection, not the current row: the list makes a row current without selecting it when the
    // keyboard enters it, and that must not end a search.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        // The signal also fires when the selection is cleared, and the empty list is then ignored.
        QList<QListWidgetItem*> items = list_->selectedItems();
        if (!items.isEmpty() && items.front()->data(kSectionRole).isValid() && onSelect)
            onSelect(items.front()->data(kSectionRole).toInt());
    });
    // A click on the row already current still ends a search.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A click that changes the selection also fires the handler above, so onSelect can be
        // called twice with the same section.
        if (item && item->data(kSectionRole).isValid() && onSelect)
            onSelect(item->data(kSectionRole).toInt());
    });
    // The owner's callbacks are looked up at each call, so they may be set after construction or
    // left empty.
    search_->onChange = [this](const QString& text) {
        if (onQuery)
            onQuery(text);
    };
    // With no handler set the key counts as not taken.
    search_->onKey = [this](int key) { return onSearchKey && onSearchKey(key); };
}

void SettingsSidebar::setVisibleSections(const std::vector<bool>& visible)
{
    // Stops at the shorter of the two lists: sections without a flag keep their state, and surplus
    // flags are ignored.
    for (size_t section = 0; section < rows_.size() && section < visible.size(); ++section)
        list_->setRowHidden(rows_[section], !visible[section]);
}

void SettingsSidebar::setSelected(std::optional<int> section)
{
    // Only the list's own signals are held back. Its selection model is a separate object and
    // still tells the view to repaint the highlight.
    QSignalBlocker block(list_);
    if (section) {
        list_->setCurrentRow(rowOf(*section));
    } else {
        // Clearing the selection leaves the current row in place, so that is dropped too;
        // otherwise the arrow keys would move on from the old section.
        list_->clearSelection();
        list_->setCurrentItem(nullptr);
    }
}

void SettingsSidebar::setQuery(const QString& query) { search_->setText(query); }

// Reports the hidden flag of the row, not whether it is scrolled into view. The section must be a
// valid index, as rowOf does not check it.
bool SettingsSidebar::isSectionVisible(int section) const { return !list_->isRowHidden(rowOf(section)); }

std::optional<int> SettingsSidebar::selected() const
{
    auto items = list_->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    return items.front()->data(kSectionRole).toInt();
}

// Only the width is a fixed wish, between the minimum and maximum set in the constructor; the
// height comes from the layout.
QSize SettingsSidebar::sizeHint() const { return {kSidebarIdealWidth, QWidget::sizeHint().height()}; }

} // namespace orvane
