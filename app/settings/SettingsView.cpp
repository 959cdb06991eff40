#include "app/settings/SettingsView.h"

#include "app/core/AppModel.h"
#include "app/settings/SettingsSearch.h"
#include "app/settings/SidebarWarnings.h"
#include "base/TextTrim.h"
#include "kit/settings_ui/SettingsShell.h"

#include <QVBoxLayout>

namespace lexora {

SettingsView::SettingsView(
    AppModel& app, orvane::SettingsNavigation<SettingsSection>& navigation, PageMaker pages, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , navigation_(navigation)
    , pages_(std::move(pages))
{
    setObjectName("settingsView");
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    warnings_ = new SidebarWarnings(app_, navigation_);
    shell_ = new orvane::SettingsShell<SettingsSection>(
        navigation_, settingsSectionBlocks(), std::nullopt, [this] { return SettingsSearch::items(app_); },
        [this](const SettingsSection& section) {
            Page page = detail(section);
            pageIsEditing_ = std::move(page.isEditing);
            return page.widget;
        },
        warnings_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(shell_);
    // Results on screen follow additions, renames and deletions at once.
    subscriptions_.push_back(app_.actions.all.subscribe([this](const auto&) { refreshSearch(); }));
    subscriptions_.push_back(app_.snippets.all.subscribe([this](const auto&) { refreshSearch(); }));
}

SettingsView::~SettingsView() = default;

SettingsView::Page SettingsView::detail(SettingsSection section)
{
    if (pages_)
        return pages_(section);
    return {};
}

bool SettingsView::isEditing() const { return pageIsEditing_ && pageIsEditing_(); }

bool SettingsView::showSection(std::optional<SettingsSection> section)
{
    if (isEditing())
        return false;
    if (section)
        navigation_.go(*section);
    return true;
}

void SettingsView::refreshSearch()
{
    if (!base::trimmedSpaces(navigation_.query()).empty())
        shell_->refresh();
}

} // namespace lexora
