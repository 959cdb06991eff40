/*
 * Lays the column titles out in one row and keeps their labels in column order, so a column's
 * index is also its label's index.
 */
#include "kit/settings_ui/TableHeader.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orvane {

using namespace SettingsStyle;

TableHeader::TableHeader(std::vector<Column> columns, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadding.left(), kTablePaddingV, kRowPadding.right(), kTablePaddingV);
    row->setSpacing(kTableSpacing);
    for (const Column& column : columns) {
        QLabel* title = label(column.title, kTableFont, QFont::Normal, "secondary");
        if (column.width) {
            title->setFixedWidth(*column.width);
            row->addWidget(title, 0);
        } else {
            title->setMinimumWidth(0);
            // Ignored keeps the title's own length out of the layout, so the flexible columns get
            // equal shares: two of them with 300 left take 150 each.
            title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            row->addWidget(title, 1);
        }
        labels_.push_back(title);
    }
}

} // namespace orvane
