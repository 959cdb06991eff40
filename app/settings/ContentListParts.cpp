/*
 * Builds the pieces around a content list: a header row, a lazily filled row container and a
 * context menu for a row. The callbacks handed in are moved into Qt connections and live as long
 * as the widget they are tied to.
 */
#include "app/settings/ContentListParts.h"

#include "app/runtime/RunMode.h"
#include "kit/settings_ui/LazyRows.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/system/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QMenu>

namespace lexora::ContentListParts {
namespace {

constexpr int kHeaderSpacing = 8;
constexpr int kPlusSize = 11;

} // namespace

QWidget* header(
    orvane::SearchField* search, const QString& addTitle, const char* addName, std::function<void()> add)
{
    // Returned without a parent, so the caller has to place it; the layout reparents the search
    // field into it.
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kHeaderSpacing);
    layout->addWidget(search, 1);
    auto* button = new orvane::PillButton(addTitle);
    button->setObjectName(addName);
    button->setIconSize(QSize(kPlusSize, kPlusSize));
    button->setIcon(QIcon(orvane::SymbolRegistry::pixmap(
        "plus", kPlusSize, header->palette().color(QPalette::WindowText), header->devicePixelRatioF())));
    QObject::connect(button, &QAbstractButton::clicked, header, [add = std::move(add)] { add(); });
    layout->addWidget(button);
    return header;
}

orvane::LazyRows* lazyRows()
{
    auto* rows = new orvane::LazyRows;
    rows->setMakesEveryRow(RunMode::isSnapshot());
    return rows;
}

void attachMenu(QWidget* row, std::function<QMenu*(QWidget* row)> menu)
{
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        row, &QWidget::customContextMenuRequested, row, [row, menu = std::move(menu)](const QPoint& at) {
            // The menu must be heap-allocated and not null: popup returns at once, so the menu
            // deletes itself on closing. The position arrives in the row's coordinates.
            QMenu* shown = menu(row);
            shown->setAttribute(Qt::WA_DeleteOnClose);
            shown->popup(row->mapToGlobal(at));
        });
}

} // namespace lexora::ContentListParts
