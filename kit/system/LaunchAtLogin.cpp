/*
 * Switches the platform's login item and reads its state back. The functions that change it return
 * the state found afterwards, not the one asked for, so a caller can show what took effect.
 */
#include "kit/system/LaunchAtLogin.h"

#include "kit/diagnostics/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/login/LoginItem.h"

namespace orvane::LaunchAtLogin {

bool isEnabled() { return platform::loginItem().status() == platform::LoginItemStatus::enabled; }

bool needsApproval() { return platform::loginItem().status() == platform::LoginItemStatus::requiresApproval; }

bool setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return enabled;
    try {
        if (enabled)
            platform::loginItem().registerItem();
        else
            platform::loginItem().unregisterItem();
    } catch (const std::exception& error) {
        // The exception stops here; the caller learns of the failure from the state read below.
        Log::warn("Автозапуск: " + Log::describe(error));
    }
    return isEnabled();
}

bool applyDefaultOnce(bool enabled, const std::string& key)
{
    platform::UserDefaults& defaults = platform::userDefaults();
    if (!defaults.boolValue(key)) {
        // Set before the attempt and also when `enabled` is false, so a failed registration is not
        // retried and a later choice by the user is not overridden.
        defaults.setBool(key, true);
        if (enabled)
            setEnabled(true);
    }
    return isEnabled();
}

void openSystemSettings() { Log::info("Автозапуск: на этом рабочем столе нет общих настроек автозапуска"); }

} // namespace orvane::LaunchAtLogin
