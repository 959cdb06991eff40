/*
 * Turns a settings section into its page widget, handing the page the application objects that
 * this struct refers to. The settings view gets this builder as a callback and calls it when a
 * section has to be shown. A null result is an ordinary answer: the view then looks for a page of
 * its own.
 */
#include "app/settings/PreferencePages.h"

#include "app/runtime/AppModel.h"
#include "app/runtime/RoutingProvider.h"
#include "app/settings/AIPage.h"
#include "app/settings/AboutPage.h"
#include "app/settings/CurrenciesPage.h"
#include "app/settings/EmojiPage.h"
#include "app/settings/GeneralPage.h"
#include "app/settings/HotkeyFieldMaker.h"
#include "app/settings/HotkeysPage.h"
#include "app/settings/PanelPage.h"
#include "app/settings/PermissionsPage.h"
#include "app/settings/SettingsView.h"
#include "app/settings/TranslationPage.h"
#include "app/switcher/SwitcherSettingsView.h"
#include "kit/updates/Updates.h"
#include "platform/windows/ApplicationList.h"
#include "platform/workspace/Workspace.h"

namespace lexora {

QWidget* PreferencePages::make(SettingsSection section) const
{
    switch (section) {
    case SettingsSection::general:
        return new GeneralPage(app.settings, windows, platform::workspace());
    case SettingsSection::panel:
        return new PanelPage(app.settings, hotkeys);
    case SettingsSection::hotkeys:
        return new HotkeysPage(app.actions, hotkeys);
    case SettingsSection::permissions:
        return new PermissionsPage(app.permissions);
    case SettingsSection::about:
        return new AboutPage(updates);
    case SettingsSection::ai:
        return new AIPage(app.settings, app.provider, platform::workspace());
    case SettingsSection::emoji:
        return new EmojiPage(app.emoji, hotkeys);
    case SettingsSection::translation:
        return new TranslationPage(app.settings);
    case SettingsSection::currencies:
        return new CurrenciesPage(app.settings);
    case SettingsSection::switcher:
        // The pointer is dereferenced below, so a missing switcher has to be answered first.
        // SettingsView::detail has no page of its own for this section and then returns an empty
        // Page.
        if (!switcher)
            return nullptr;
        return new SwitcherSettingsView(*switcher, sources,
            hotkeyFields(hotkeys.store, hotkeys.recorder, hotkeys.center), platform::applicationList());
    // SettingsView::detail builds these two itself, because their pages also need callbacks for an
    // open editor and for revealing an entry.
    case SettingsSection::actions:
    case SettingsSection::snippets:
        return nullptr;
    }
    return nullptr;
}

SettingsView* PreferencePages::settingsView(orvane::SettingsNavigation<SettingsSection>& navigation) const
{
    // The callback holds a copy of this struct, so the struct itself may be a temporary. The copy
    // still refers to the same application objects, which must outlive the view.
    return new SettingsView(app, navigation, hotkeyFields(hotkeys.store, hotkeys.recorder, hotkeys.center),
        [pages = *this](SettingsSection section) {
            // With isEditing empty, these pages do not hold back SettingsView::showSection.
            return SettingsView::Page{pages.make(section), {}, {}};
        });
}

} // namespace lexora
