/*
 * Builds the services in the order they depend on each other and takes them down in reverse. The
 * simulated permissions come first, so the model is created with them in place; the hotkey
 * objects, the switcher and the updates follow, built on the model or on the simulated members.
 */
#include "tests/app_x11/SettingsServices.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeyRecorder.h"
#include "app/runtime/AppModel.h"
#include "app/stores/Storage.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherModule.h"
#include "core/storage/AppDatabase.h"
#include "kit/updates/Updates.h"
#include "platform/input_sources/XkbKeyboardSources.h"
#include "tests/support/SilentProvider.h"

#include <cstdlib>

namespace test {
namespace {

// The switcher as far as its pages and menu can tell: it starts and does nothing.
struct IdleSwitcher final : lexora::SwitcherModule::RunningSwitcher {
    bool start() override { return true; }
    void stop() override { }
    void updateGate() override { }
    void dropFixer() override { }
    // There is no fixer whose reference could be returned, so a call ends the test process.
    const lexora::LayoutFixer& makeFixer() override { std::abort(); }
    void manualConvert(lexora::ManualScope) override { }
    bool undoLast(bool) override { return false; }
};

} // namespace

SettingsServices::SettingsServices(const std::string& displayName)
{
    access.states = {{platform::Privacy::accessibility, platform::PrivacyState::granted},
        {platform::Privacy::inputMonitoring, platform::PrivacyState::granted}};
    platform::installPrivacyAccess(&access);
    app = std::make_unique<lexora::AppModel>(
        std::make_unique<lexora::Storage>(lexora::AppDatabase::inMemory(), std::nullopt),
        std::make_shared<SilentProvider>());
    center = std::make_unique<lexora::HotkeyCenter>(registrar);
    recorder = std::make_unique<lexora::HotkeyRecorder>(app->hotkeys, *center, [] { return true; });
    keyboard = platform::XkbKeyboardSources::open(displayName);
    // The input sources are built on the keyboard object, so without it they stay null too, and
    // callers must check.
    if (keyboard)
        sources = std::make_unique<lexora::InputSources>(*keyboard);
    lexora::SwitcherModule::Services services;
    services.storage = app->storage.get();
    services.makeSwitcher = [](lexora::SwitcherModule&) { return std::make_unique<IdleSwitcher>(); };
    switcher = std::make_unique<lexora::SwitcherModule>(std::move(services));
    orvane::Updates::Environment environment;
    environment.defaults = &defaults;
    updates = std::make_unique<orvane::Updates>(environment);
}

SettingsServices::~SettingsServices()
{
    // Users go before what they use: the switcher holds a pointer to the model's storage, the
    // sources are built on the keyboard, and the recorder on the center and the model's hotkeys.
    // The permissions are uninstalled last, once the model is gone.
    updates.reset();
    switcher.reset();
    sources.reset();
    keyboard.reset();
    recorder.reset();
    center.reset();
    app.reset();
    platform::installPrivacyAccess(nullptr);
}

lexora::HotkeyTools SettingsServices::hotkeys() { return {app->hotkeys, *recorder, *center}; }

} // namespace test
