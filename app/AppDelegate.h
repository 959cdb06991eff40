#pragma once

#include "app/hotkeys/Hotkeys.h"
#include "app/runtime/ServiceEndpoints.h"
#include "base/MainLoop.h"
#include "base/Observable.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orvane {
class Updates;
}

namespace lexora {

class AppModel;
class KeyHold;
class KeyboardInput;
class KeymapKeyNames;
class PanelController;
class SwitcherMenuItems;
class SwitcherSetup;
class TextBackends;
class TrayMenu;
class WindowManager;

// The program's lifetime: the launch sequence, the first window, the tray item and the
// goodbye at quit. Main thread; lives as long as the process.
class AppDelegate {
public:
    // `arguments` without the program's name; `quit(then)` ends the main loop once an editor with
    // unsaved changes has had its answer, through `then` when given (an update's relaunch);
    // `endpoints` are where the language-model service answers.
    AppDelegate(std::vector<std::string> arguments, std::function<void(std::function<void()> then)> quit,
        ServiceEndpoints endpoints = ServiceEndpoints::builtIn());
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Logged once everything the program listens to is set up; the tray icon shows before that.
    static constexpr const char* kStartedNote = "Lexora запущена";
    static constexpr auto kWarmUpDelay = std::chrono::milliseconds(1000);
    static constexpr auto kNewsDelay = std::chrono::milliseconds(1000);
    static constexpr auto kConsentDelay = std::chrono::milliseconds(2000);
    static constexpr auto kReportFlushTimeout = std::chrono::seconds(3);

    // `stopping` is asked between the launch's steps: a termination signal during the launch ends
    // it at the next step, so a slow start (a loaded machine) still quits cleanly and soon.
    void launch(std::function<bool()> stopping = [] { return false; });
    void shutdown();

    TrayMenu* tray() const { return tray_.get(); }
    WindowManager* windows() const { return windows_.get(); }
    KeyboardInput* keyboard() const { return keyboard_.get(); }
    PanelController* panel() const { return panel_.get(); }

private:
    class TrayWindows;

    // What the tray icon does not need: the desktop's accessibility, the keyring, the keyboard,
    // the switcher, the panel and the first window, made while the tray host embeds the icon.
    void launchAfterIcon();
    void startSwitcher(AppModel& model);
    void showFirstWindow(AppModel& model);

    std::vector<std::string> arguments_;
    std::function<void(std::function<void()> then)> quit_;
    std::function<bool()> stopping_;
    ServiceEndpoints endpoints_;
    // Made first and destroyed last: everything below works on them.
    std::unique_ptr<TextBackends> backends_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<orvane::Updates> updates_;
    base::Observable<bool> consent_;
    base::Subscription consentMirror_;
    std::unique_ptr<KeyboardInput> keyboard_;
    std::unique_ptr<SwitcherSetup> switcher_;
    std::unique_ptr<KeymapKeyNames> keyNames_;
    // Holds the keys typed during an expansion while the switcher is off.
    std::unique_ptr<KeyHold> keyHold_;
    std::unique_ptr<WindowManager> windows_;
    std::unique_ptr<PanelController> panel_;
    std::unique_ptr<TrayWindows> trayWindows_;
    std::unique_ptr<TrayMenu> tray_;
    std::unique_ptr<SwitcherMenuItems> switcherItems_;
    std::unique_ptr<base::Timer> warmUp_;
    std::unique_ptr<base::Timer> news_;
    // Last, so joined first: a quit during the warm-up waits for it (tens of milliseconds) rather
    // than destroying the statics it reads.
    std::jthread warmingUp_;
};

} // namespace lexora
