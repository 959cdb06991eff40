#pragma once

#include "app/settings/HotkeyTools.h"
#include "app/settings/SettingsSection.h"
#include "kit/settings_ui/SettingsNavigation.h"

class QWidget;

namespace orvane {
class Updates;
}

namespace lexora {

class AppModel;
class InputSources;
class SettingsView;
class SwitcherModule;
class WindowOpener;

// The preference pages of the settings window (General, Panel, Hotkeys, Permissions, About,
// AI, Emoji, Translation, Currencies, and the switcher's when there is one) over the
// application's objects.
struct PreferencePages {
    AppModel& app;
    WindowOpener& windows;
    HotkeyTools hotkeys;
    orvane::Updates& updates;
    SwitcherModule* switcher = nullptr;
    InputSources* sources = nullptr;

    // A new page of `section`; null for the sections whose pages live elsewhere.
    QWidget* make(SettingsSection section) const;
    // The settings window's content with these pages, over `navigation`.
    SettingsView* settingsView(orvane::SettingsNavigation<SettingsSection>& navigation) const;
};

} // namespace lexora
