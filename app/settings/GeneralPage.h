#pragma once

#include "base/Observable.h"
#include "kit/settings_ui/SettingsPage.h"

#include <vector>

namespace orvane {
class SettingRow;
class SettingsSwitch;
class ToggleRow;
} // namespace orvane
namespace platform {
class Workspace;
}

namespace lexora {

class SettingsStore;
class WindowOpener;

// The General section: start at login, the data folder and the log, the first-run window again,
// and the error-report consent when this build has a report endpoint.
class GeneralPage : public orvane::SettingsPage {
public:
    static constexpr const char* kLaunchTitle = "Запускать при входе в систему";
    static constexpr const char* kApprovalWarning = "Разреши автозапуск Lexora в настройках системы";
    static constexpr const char* kShowFolder = "Открыть в файловом менеджере";
    static constexpr const char* kShowLog = "Показать в файловом менеджере";
    static constexpr const char* kRestart = "Пройти снова";

    GeneralPage(SettingsStore& settings, WindowOpener& windows, platform::Workspace& workspace,
        QWidget* parent = nullptr);

    // What the start-at-login switch shows: read from the login item when the page is made and
    // after each flip, not watched in between.
    bool launchAtLogin() const { return launchAtLogin_; }

private:
    void setLaunchAtLogin(bool enabled);

    SettingsStore& settings_;
    bool launchAtLogin_;
    orvane::SettingRow* launchRow_ = nullptr;
    orvane::SettingsSwitch* launchSwitch_ = nullptr;
    orvane::ToggleRow* consentRow_ = nullptr;
    std::vector<base::Subscription> subscriptions_;
};

} // namespace lexora
