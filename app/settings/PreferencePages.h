#pragma once

#include "app/settings/HotkeyTools.h"
#include "app/settings/SettingsSection.h"

class QWidget;

namespace lexora {

class AppModel;
class WindowOpener;

// The preference pages of the settings window (General, Panel, Hotkeys, Permissions, About,
// AI, Emoji, Translation, Currencies) over the application's shared objects.
struct PreferencePages {
    AppModel& app;
    WindowOpener& windows;
    HotkeyTools hotkeys;

    // A new page of `section`; null for the sections whose pages live elsewhere.
    QWidget* make(SettingsSection section) const;
};

} // namespace lexora
