#pragma once

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace orvane {
class LazyRows;
class SearchField;
} // namespace orvane

namespace lexora {

// What the actions, snippets and hotkeys pages share around their lists.
namespace ContentListParts {

// The search field beside the "+ …" button that adds an item.
QWidget* header(
    orvane::SearchField* search, const QString& addTitle, const char* addName, std::function<void()> add);
// Rows made as they come into view; a snapshot, drawn at once at any height, gets all of them.
orvane::LazyRows* lazyRows();
// Opens `menu(row)` as the row's context menu.
void attachMenu(QWidget* row, std::function<QMenu*(QWidget* row)> menu);

} // namespace ContentListParts

} // namespace lexora
