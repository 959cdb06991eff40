#pragma once

#include "kit/settings_ui/SettingsSectionInfo.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QListWidget;

namespace orvane {

class AppHeader;
class SearchField;

// The settings window's sidebar: the application header, the search field, the sections in
// their blocks and an optional footer. Sections are known by their position in the flattened
// blocks; the owner decides what is visible and selected.
class SettingsSidebar : public QWidget {
public:
    SettingsSidebar(const std::vector<std::vector<SettingsSectionInfo>>& blocks,
        const QString& headerSubtitle, QWidget* footer, QWidget* parent = nullptr);

    // One flag per section, in flattened order.
    void setVisibleSections(const std::vector<bool>& visible);
    // The highlighted section; none while searching.
    void setSelected(std::optional<int> section);
    void setQuery(const QString& query);

    bool isSectionVisible(int section) const;
    std::optional<int> selected() const;
    QListWidget* list() const { return list_; }
    SearchField* searchField() const { return search_; }
    AppHeader* header() const { return header_; }
    QWidget* footer() const { return footer_; }

    // A click or an arrow key selected a section.
    std::function<void(int)> onSelect;
    std::function<void(const QString&)> onQuery;
    // A key pressed in the search field; true when the owner took it.
    std::function<bool(int key)> onSearchKey;

    QSize sizeHint() const override;

private:
    int rowOf(int section) const { return rows_[size_t(section)]; }

    AppHeader* header_;
    SearchField* search_;
    QListWidget* list_;
    QWidget* footer_;
    std::vector<int> rows_; // list row of each section
};

} // namespace orvane
