#pragma once

#include "kit/settings_ui/SettingsSearchResults.h"
#include "kit/settings_ui/SettingsSectionInfo.h"

#include <QWidget>
#include <optional>
#include <vector>

class QStackedWidget;
class QToolButton;

namespace orvane {

class SettingsSidebar;

// What the settings shell shows at one moment, sections known by their flattened position.
struct SettingsShellState {
    std::vector<bool> visibleSections;
    std::optional<int> selected;
    QString query;
    bool searching = false;
    QString windowTitle;
    bool canGoBack = false;
    bool canGoForward = false;
    std::vector<SettingsResultGroup> groups;
};

// The widgets of the settings shell: sidebar, back and forward buttons (Ctrl+[ and Ctrl+]),
// the current page or the search results. In the search field, Down and Tab go to the results,
// Return opens the first found entry at its place, and Escape clears a query before it may close
// the window; on a result, Escape clears the query and brings the keyboard back to the field.
// SettingsShell drives it from its navigation.
class SettingsShellView : public QWidget {
public:
    void apply(SettingsShellState state);
    // Replaces the page shown while browsing.
    void showPage(QWidget* page);

    QWidget* page() const { return page_; }
    SettingsSidebar* sidebar() const { return sidebar_; }
    SettingsSearchResults* results() const { return results_; }
    QToolButton* backButton() const { return back_; }
    QToolButton* forwardButton() const { return forward_; }
    bool isSearching() const { return state_.searching; }
    const QString& title() const { return state_.windowTitle; }

protected:
    SettingsShellView(const std::vector<std::vector<SettingsSectionInfo>>& blocks,
        const QString& headerSubtitle, QWidget* sidebarFooter, QWidget* parent);

    virtual void selectSection(int section) = 0;
    // Shows the section and, for a found entry (a non-empty title), its place on the page.
    virtual void openSection(int section, const QString& entry) = 0;
    virtual void editQuery(const QString& query) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;

    bool event(QEvent* event) override;

private:
    void applyTitle();

    SettingsSidebar* sidebar_;
    QToolButton* back_;
    QToolButton* forward_;
    QStackedWidget* detail_;
    QWidget* pageHost_;
    QWidget* page_ = nullptr;
    SettingsSearchResults* results_;
    SettingsShellState state_;
};

} // namespace orvane
