#include "app/settings/SettingsView.h"

#include "app/core/AppModel.h"
#include "app/settings/ActionsPage.h"
#include "app/settings/SettingsSearch.h"
#include "app/settings/SidebarWarnings.h"
#include "app/settings/SnippetsPage.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherSettingsView.h"
#include "base/TextTrim.h"
#include "kit/settings_ui/SettingsShell.h"
#include "platform/windows/ApplicationList.h"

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
    if (pages_) {
        if (Page page = pages_(section); page.widget)
            return page;
    }
    switch (section) {
    case SettingsSection::actions: {
        QPointer page = new ActionsPage(app_.actions, app_.settings.models(), hotkeyField_);
        return {page, [page] { return page && page->editor(); }};
    }
    case SettingsSection::snippets: {
        QPointer page = new SnippetsPage(app_.snippets);
        return {page, [page] { return page && page->editor(); }};
    }
    case SettingsSection::switcher:
        if (SwitcherModule* module = SwitcherModule::shared())
            return {new SwitcherSettingsView(
                        *module, module->sources(), hotkeyField_, platform::applicationList()),
                {}};
        return {};
    default:
        return {};
    }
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
