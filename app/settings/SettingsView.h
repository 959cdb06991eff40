#pragma once

#include "app/settings/HotkeyFieldMaker.h"
#include "app/settings/SettingsSearch.h"
#include "app/settings/SettingsSection.h"
#include "base/Observable.h"
#include "kit/settings_ui/SettingsNavigation.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {
template <SettingsSectionType S> class SettingsShell;
}

namespace lexora {

class AppModel;
class SidebarWarnings;

// The settings window's content: the kit's shell over the window's navigation, with the two
// sidebar blocks, the search index, a page made anew for each section shown, and the sidebar
// warnings. Holds no state of its own. Main thread.
class SettingsView : public QWidget {
public:
    // A section's page, and whether an editor is open on it (then the page is not replaced by
    // navigation the user did not ask for on this window).
    // `reveal` brings the place of a found entry, named by its title, into view and marks it;
    // without it a settings page finds the row or card of that title itself.
    struct Page {
        QWidget* widget = nullptr;
        std::function<bool()> isEditing;
        std::function<void(const std::string& title)> reveal;
    };
    using PageMaker = std::function<Page(SettingsSection)>;

    // The least size of the window that shows the view, where the screen has room. The view
    // itself has no minimum: on a smaller screen (a high scale) it follows the window, its pages
    // and sidebar scroll, rather than be laid out past the window's edges.
    static constexpr int kMinimumWidth = 760;
    static constexpr int kMinimumHeight = 540;

    // `hotkeyField` makes the pages' hotkey fields. `pages` makes the pages it has; the actions
    // and snippets pages are the view's own.
    SettingsView(AppModel& app, orvane::SettingsNavigation<SettingsSection>& navigation,
        HotkeyFieldMaker hotkeyField, PageMaker pages = {}, QWidget* parent = nullptr);
    ~SettingsView() override;

    // The page of `section`, new at each call.
    Page detail(SettingsSection section);
    // Navigation asked for from outside the window (the tray, the panel): moves to `section`,
    // unless an editor is open on the page shown, whose draft a new page would drop; then
    // nothing changes and the caller only raises the window. Whether it moved.
    bool showSection(std::optional<SettingsSection> section);
    // Whether the page shown has an editor open.
    bool isEditing() const;

    orvane::SettingsShell<SettingsSection>& shell() const { return *shell_; }
    SidebarWarnings& warnings() const { return *warnings_; }

private:
    void refreshSearch();

    AppModel& app_;
    orvane::SettingsNavigation<SettingsSection>& navigation_;
    HotkeyFieldMaker hotkeyField_;
    PageMaker pages_;
    std::function<bool()> pageIsEditing_;
    std::function<void(const std::string&)> pageReveal_;
    SidebarWarnings* warnings_;
    orvane::SettingsShell<SettingsSection>* shell_;
    // The search's entries while the stores stay as they are.
    std::shared_ptr<const std::vector<SettingsSearch::Item>> index_;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
