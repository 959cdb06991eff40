#pragma once

#include "app/settings/HotkeyTools.h"
#include "platform/defaults/sim/MemoryUserDefaults.h"
#include "platform/hotkeys/sim/SimHotkeyRegistrar.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"

#include <memory>
#include <string>

namespace lexora {
class AppModel;
class HotkeyCenter;
class HotkeyRecorder;
class InputSources;
class SwitcherModule;
} // namespace lexora
namespace orvane {
class Updates;
}
namespace platform {
class XkbKeyboardSources;
}

namespace test {

// What the settings pages and the program's windows are made from, on a private display: both
// permissions granted, an in-memory store, a provider that never answers, simulated hotkeys, the
// display's keyboard layouts and a switcher that starts and does nothing. `keyboard` and `sources`
// are null when the display's layouts cannot be read.
struct SettingsServices {
    explicit SettingsServices(const std::string& displayName);
    ~SettingsServices();
    SettingsServices(const SettingsServices&) = delete;
    SettingsServices& operator=(const SettingsServices&) = delete;

    lexora::HotkeyTools hotkeys();

    platform::sim::SimPrivacyAccess access;
    platform::sim::MemoryUserDefaults defaults;
    platform::sim::SimHotkeyRegistrar registrar;
    std::unique_ptr<lexora::AppModel> app;
    std::unique_ptr<lexora::HotkeyCenter> center;
    std::unique_ptr<lexora::HotkeyRecorder> recorder;
    std::unique_ptr<platform::XkbKeyboardSources> keyboard;
    std::unique_ptr<lexora::InputSources> sources;
    std::unique_ptr<lexora::SwitcherModule> switcher;
    std::unique_ptr<orvane::Updates> updates;
};

} // namespace test
