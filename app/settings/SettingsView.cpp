/*
 * Assembles the settings window's content and connects the shell to the search entries and the
 * section pages. When the shell asks for a page, the view also keeps that page's callbacks, which
 * later answer whether an editor is open and bring a found entry into view. Store changes drop the
 * cached search entries and refresh a search in progress.
 */
#include "app/settings/SettingsView.h"

#include "app/runtime/AppModel.h"
#include "app/settings/ActionsPage.h"
#include "app/settings/SettingsSearch.h"
#include "app/settings/SidebarWarnings.h"
#include "app/settings/SnippetsPage.h"
#include "base/TextTrim.h"
#include "kit/settings_ui/SettingsPage.h"
#include "kit/settings_ui/SettingsShell.h"

#include <QPointer>
#include <QVBoxLayout>

namespace lexora {

SettingsView::SettingsView(AppModel& app, orvane::SettingsNavigation<SettingsSection>& navigation,
    HotkeyFieldMaker hotkeyField, PageMaker pages, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , navigation_(navigation)
    , hotkeyField_(std::move(hotkeyField))
    , pages_(std::move(pages))
{
    setObjectName("settingsView");
    // Made before the shell, which takes it as its last argument.
    warnings_ = new SidebarWarnings(app_, navigation_, this);
    shell_ = new orvane::SettingsShell<SettingsSection>(
        navigation_, settingsSectionBlocks(), std::nullopt,
        [this] {
            // Kept between keystrokes; the stores' changes below drop it.
            if (!index_)
                index_
                    = std::make_shared<const std::vector<SettingsSearch::Item>>(SettingsSearch::items(app_));
            return orvane::SettingsSearchIndex<SettingsSection>(index_);
        },
        [this](const SettingsSection& section) {
            // Both callbacks are replaced along with the widget, so they describe the page being
            // handed over and not the one before it.
            Page page = detail(section);
            pageIsEditing_ = std::move(page.isEditing);
            pageReveal_ = std::move(page.reveal);
            if (auto* settingsPage = dynamic_cast<orvane::SettingsPage*>(page.widget); !pageReveal_ && settingsPage)
                pageReveal_ = [shown = QPointer(settingsPage)](const std::string& title) {
                    // The callback can outlive the page it was made for; the QPointer turns null
                    // when that page is deleted.
                    if (shown)
                        shown->reveal(QString::fromStdString(title));
                };
            return page.widget;
        },
        warnings_);
    shell_->onReveal = [this](const std::string& title) {
        if (pageReveal_)
            pageReveal_(title);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(shell_);
    // Results on screen follow additions, renames and deletions at once.
    auto changed = [this](const auto&) {
        // The old list has to go before the refresh, or a search run by it would be given the old
        // titles again.
        index_.reset();
        refreshSearch();
    };
    // Subscribed last, since the callback reaches shell_ through refreshSearch().
    subscriptions_.push_back(app_.actions.all.subscribe(changed));
    subscriptions_.push_back(app_.snippets.all.subscribe(changed));
}

SettingsView::~SettingsView() = default;

SettingsView::Page SettingsView::detail(SettingsSection section)
{
    // The supplied maker goes first, and a null widget from it leads to the view's own pages
    // below.
    if (pages_) {
        if (Page page = pages_(section); page.widget)
            return page;
    }
    switch (section) {
    case SettingsSection::actions: {
        // Both callbacks share this QPointer: once the page is deleted, the first returns false
        // and the second does nothing.
        QPointer page = new ActionsPage(app_.actions, app_.settings.models(), hotkeyField_);
        return {page, [page] { return page && page->editor(); },
            [page](const std::string& title) {
                if (page)
                    page->reveal(title);
            }};
    }
    case SettingsSection::snippets: {
        QPointer page = new SnippetsPage(app_.snippets);
        return {page, [page] { return page && page->editor(); },
            [page](const std::string& title) {
                if (page)
                    page->reveal(title);
            }};
    }
    default:
        return {};
    }
}

bool SettingsView::isEditing() const { return pageIsEditing_ && pageIsEditing_(); }

bool SettingsView::showSection(std::optional<SettingsSection> section)
{
    if (isEditing())
        return false;
    // Without a section there is nowhere to go, yet the result is still true because no editor
    // stood in the way.
    if (section)
        navigation_.go(*section);
    return true;
}

void SettingsView::refreshSearch()
{
    // A query of spaces alone counts as no search, so the shell is left as it is.
    if (!base::trimmedSpaces(navigation_.query()).empty())
        shell_->refresh();
}

} // namespace lexora
