#pragma once

#include "core/panel/PanelItem.h"

#include <QAbstractListModel>
#include <vector>

namespace lexora {

// The rows of the list screen for the view: each visible item with the section title due above
// it, its pin mark, its trailing hint and whether it is the model's selected row.
class PanelListModel : public QAbstractListModel {
public:
    enum Role {
        SecondLineRole = Qt::UserRole + 1, // the reason it cannot run, else its subtitle
        SectionTitleRole, // the title above the row, or empty
        FirstTitleRole, // the title stands above the first row
        HintRole, // "↵" on the selected row, "Ctrl+N" on rows 1 to 9, else empty
        SelectedRole,
        PinnedRole,
        DimmedRole, // unavailable and not selected
        SymbolRole,
        TintRole,
    };

    explicit PanelListModel(QObject* parent = nullptr);

    static QString sectionTitle(PanelItem::Section section);

    void setRows(std::vector<PanelItem> items, bool isSearching, const std::vector<PanelItemID>& pinned);
    // An index outside the rows selects none.
    void setSelection(int64_t selection);
    int64_t selection() const { return selection_; }
    const PanelItem& item(int row) const { return rows_[size_t(row)].item; }
    // Whether the rows are these, as far as anything drawn tells (rows are otherwise compared by
    // id only).
    bool shows(const std::vector<PanelItem>& items) const;
    bool isPinned(int row) const { return rows_[size_t(row)].pinned; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Row {
        PanelItem item;
        QString sectionTitle;
        bool pinned = false;
    };

    std::vector<Row> rows_;
    int64_t selection_ = 0;
};

} // namespace lexora
