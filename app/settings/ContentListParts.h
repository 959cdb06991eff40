#pragma once

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace orvane {
class SearchField;
class SettingsCard;
class SettingsPage;
} // namespace orvane

namespace lexora {

// What the actions and snippets pages share around their lists.
namespace ContentListParts {

// The search field beside the "+ …" button that adds an item.
QWidget* header(
    orvane::SearchField* search, const QString& addTitle, const char* addName, std::function<void()> add);
// The property that names a row's item (its id), for `replaceCard`.
inline constexpr const char* kRowKey = "rowKey";

// Puts `fresh` where `current` stands (or at the end of the page) and deletes the old card later,
// since its rows may be inside their own click or drop. A control that had the focus hands it to
// the control of the same name in the row of the same key.
void replaceCard(orvane::SettingsPage* page, orvane::SettingsCard*& current, orvane::SettingsCard* fresh);
// Opens `menu(row)` as the row's context menu.
void attachMenu(QWidget* row, std::function<QMenu*(QWidget* row)> menu);

} // namespace ContentListParts

} // namespace lexora
