/*
 * Turns the panel's items into rows that a Qt list view can draw. setRows works out the section
 * title and pin mark of each row once and stores them, and data answers each role from the stored
 * row. The selection is kept apart as a plain index, so moving it announces two changed rows
 * instead of resetting the model. A caller can ask shows first and skip a reset that would change
 * nothing in the items' look.
 */
#include "app/panel/PanelListModel.h"

#include "app/panel/KeyCap.h"
#include "app/panel/PanelTint.h"

#include <algorithm>

namespace lexora {

PanelListModel::PanelListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

QString PanelListModel::sectionTitle(PanelItem::Section section)
{
    using Section = PanelItem::Section;
    switch (section) {
    case Section::calculator:
        return "Калькулятор";
    case Section::pinned:
        return "Закреплённые";
    case Section::recent:
        return "Недавние";
    case Section::smart:
        return "Быстрые действия";
    case Section::ai:
        return "ИИ";
    case Section::transform:
        return "Преобразования";
    case Section::clipboard:
        return "Буфер обмена";
    case Section::snippets:
        return "Сниппеты";
    case Section::other:
        return "Ещё";
    }
    // Reached only by a value outside the enumerators; the row then gets an empty title, the same
    // as no title.
    return {};
}

void PanelListModel::setRows(
    std::vector<PanelItem> items, bool isSearching, const std::vector<PanelItemID>& pinned)
{
    // The reset leaves selection_ as it was, so the index may now mean another item or lie past
    // the end; the caller sets the selection after the rows.
    beginResetModel();
    rows_.clear();
    rows_.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // The item is moved out of items here, so the comparisons below read row.item and the last
        // stored row, never items[i]. Sections pinned, pinned, ai give titles on rows 0 and 2.
        Row row{std::move(items[i]), {}, false};
        // A title wherever the section changes; none while searching.
        if (!isSearching && (i == 0 || rows_.back().item.section != row.item.section))
            row.sectionTitle = sectionTitle(row.item.section);
        row.pinned = std::ranges::find(pinned, row.item.id) != pinned.end();
        rows_.push_back(std::move(row));
    }
    endResetModel();
}

bool PanelListModel::shows(const std::vector<PanelItem>& items) const
{
    // Lists of different length are unequal at once. Of the kind, only what kind() returns is
    // compared.
    return std::ranges::equal(items, rows_, [](const PanelItem& x, const Row& row) {
        const PanelItem& y = row.item;
        return x.id == y.id && x.section == y.section && x.title == y.title && x.subtitle == y.subtitle
            && x.icon == y.icon && x.unavailable == y.unavailable && x.kind.kind() == y.kind.kind();
    });
}

void PanelListModel::setSelection(int64_t selection)
{
    if (selection == selection_)
        return;
    // The new value is stored before the signals go out, because a view may call data() while
    // handling them. Going from 2 to 5 announces rows 2 and 5; an index outside the rows, such as
    // -1, is skipped.
    int64_t old = std::exchange(selection_, selection);
    for (int64_t row : {old, selection})
        if (row >= 0 && row < int64_t(rows_.size()))
            dataChanged(index(int(row)), index(int(row)));
}

int PanelListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PanelListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[size_t(index.row())];
    bool selected = index.row() == selection_;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(row.item.title);
    case SecondLineRole:
        if (row.item.unavailable)
            return QString::fromStdString(*row.item.unavailable);
        return row.item.subtitle ? QString::fromStdString(*row.item.subtitle) : QString();
    case SectionTitleRole:
        return row.sectionTitle;
    case FirstTitleRole:
        return index.row() == 0;
    case HintRole:
        // Selection wins over the number: row 3 shows "↵" while selected and the digit 4
        // otherwise, since digits count from 1.
        if (selected)
            return QStringLiteral("↵");
        return index.row() < 9 ? kCommandKey + "+" + QString::number(index.row() + 1) : QString();
    case SelectedRole:
        return selected;
    case PinnedRole:
        return row.pinned;
    case DimmedRole:
        return row.item.unavailable.has_value() && !selected;
    case SymbolRole:
        return QString::fromStdString(row.item.icon);
    case TintRole:
        return PanelTint::color(PanelTint::of(row.item));
    default:
        return {};
    }
}

} // namespace lexora
