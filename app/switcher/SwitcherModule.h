#pragma once

#include "app/hotkeys/Hotkeys.h"
#include "app/switcher/SwitcherEngine.h"
#include "base/MainLoop.h"
#include "base/Observable.h"
#include "core/hotkeys/LayoutCommand.h"
#include "core/layout/KeyLayout.h"
#include "core/layout/LayoutRules.h"
#include "core/layout/SwitcherSettings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lexora {

class HotkeyCenter;
class HotkeysStore;
class InputSources;
class LayoutFixer;
class Storage;

// The one owner of the layout switcher: its switch, settings and rules (kept in the database),
// the running engine, the pause, learning from undone fixes, and the commands of its hotkeys.
// Views read its state and subscribe to hear of any change. Main thread.
class SwitcherModule final : public HotkeyReceivers::Switcher, public SwitcherEngine::Owner {
public:
    using WallClock = std::chrono::system_clock;
    // A pause with no end: until the switcher or the program restarts.
    static constexpr WallClock::time_point kUntilRestart = WallClock::time_point::max();

    static constexpr const char* kAccessProblem
        = "Нет доступа к клавиатуре: включи специальные возможности (AT-SPI) в настройках системы и "
          "запусти Lexora в сеансе X11 с XInput 2 и XTest.";
    static constexpr const char* kEnabledKey = "switcher.enabled";
    static constexpr const char* kSettingsKey = "switcher.settings";
    static constexpr const char* kRulesKey = "switcher.rules";
    static constexpr const char* kSeededKey = "switcher.hotkeysSeeded";

    // What the module needs of the running switcher.
    class RunningSwitcher {
    public:
        virtual ~RunningSwitcher() = default;
        // False: no keyboard tap could be installed.
        virtual bool start() = 0;
        virtual void stop() = 0;
        virtual void updateGate() = 0;
        // Drops the cached fixer, so that the next use builds one from the current state.
        virtual void dropFixer() = 0;
        virtual const LayoutFixer& makeFixer() = 0;
        virtual void manualConvert(ManualScope scope) = 0;
        virtual bool undoLast(bool learn) = 0;
    };

    struct PanelConversion {
        std::string text;
        bool confident = false;
        bool operator==(const PanelConversion&) const = default;
    };

    // What the module reaches outside itself; absent pieces are simply not used.
    struct Services {
        Storage* storage = nullptr;
        HotkeysStore* hotkeys = nullptr;
        HotkeyCenter* center = nullptr;
        InputSources* sources = nullptr;
        std::function<std::unique_ptr<RunningSwitcher>(SwitcherModule&)> makeSwitcher;
        // The application holding secure input ("" when it cannot be named); none while it is off.
        std::function<std::optional<std::string>()> secureInputOwner;
        // Runs a job off the main thread.
        std::function<void(std::function<void()>)> runInBackground;
        // Loads one language's model into the shared cache (off the main thread).
        std::function<void(const std::string& language)> loadModel;
        std::function<void()> unloadModels;
        std::function<bool(const std::string& word, const std::string& language)> isWord;
        std::function<void(const std::string& text)> showNotice;
    };

    // The real services of the running program.
    static Services defaultServices(Storage& storage);

    // Reads the stored state; starts nothing.
    explicit SwitcherModule(Services services);
    ~SwitcherModule() override;
    SwitcherModule(const SwitcherModule&) = delete;
    SwitcherModule& operator=(const SwitcherModule&) = delete;

    // State, for views. `subscribe` tells of every real change of any of it.
    bool isEnabled() const { return isEnabled_.get(); }
    const SwitcherSettings& settings() const override { return settings_.get(); }
    const LayoutRules& rules() const override { return rules_.get(); }
    const std::optional<WallClock::time_point>& pausedUntil() const override { return pausedUntil_.get(); }
    // Whether automatic correction is paused at this wall-clock moment.
    bool isPaused() const;
    const std::optional<std::string>& secureInputOwner() const override { return secureInputOwner_.get(); }
    const std::optional<std::string>& lastCorrection() const { return lastCorrection_.get(); }
    const std::optional<std::string>& problem() const { return problem_.get(); }
    RunningSwitcher* running() const { return running_.get(); }
    // The system's layouts; none without them.
    InputSources* sources() const { return services_.sources; }
    [[nodiscard]] base::Subscription subscribe(std::function<void()> onChange);

    // Saved on a real change; then the engine rebuilds its fixer and gate.
    void setSettings(SwitcherSettings settings);
    void setRules(LayoutRules rules);

    void bootstrap();
    void setEnabled(bool on);
    void start();
    void stop();
    std::vector<KeyLayout> pair(const std::vector<KeyLayout>& layouts) const;
    void updateSecureInput() override;

    void handle(LayoutCommand command) override;
    // Minutes, or none for a pause until restart.
    void pause(std::optional<int> minutes);
    void resume();
    void noteUndo(const std::string& word) override;
    std::optional<PanelConversion> panelConversion(const std::string& text);
    void reportProblem(const std::string& text) override;
    void recordCorrection(const std::string& from, const std::string& to) override;
    // The engine forgot its last correction (an undo, a reset): the menu stops showing it.
    void clearLastCorrection() override { lastCorrection_.set(std::nullopt); }

    static constexpr int kLearnAtUndo = 2;
    static constexpr size_t kPanelMaxCharacters = 2000;
    static constexpr size_t kPanelMaxWords = 50;
    static constexpr auto kSpellWarmUp = std::chrono::seconds(2);

private:
    void seedHotkeysIfNeeded();
    void preloadModels(const std::vector<std::string>& languages);
    void armPauseTimer();
    void engineChanged();
    template <class T> void save(const char* key, const T& value);

    Services services_;
    base::Observable<bool> isEnabled_;
    base::Observable<SwitcherSettings> settings_;
    base::Observable<LayoutRules> rules_;
    base::Observable<std::optional<WallClock::time_point>> pausedUntil_;
    base::Observable<std::optional<std::string>> secureInputOwner_;
    base::Observable<std::optional<std::string>> lastCorrection_;
    base::Observable<std::optional<std::string>> problem_;
    base::Signal<> changed_;
    std::vector<base::Subscription> relays_;

    std::unique_ptr<RunningSwitcher> running_;
    std::unique_ptr<base::Timer> pauseTimer_;
    std::unique_ptr<base::Timer> warmUp_;
    std::unordered_map<std::string, int> undoCounts_;
    // Bumped by every start and stop: a preload of an older start stops before its next load.
    std::shared_ptr<std::atomic<uint64_t>> generation_ = std::make_shared<std::atomic<uint64_t>>(0);
    // Lets the hotkey rule and timers see that the module is gone.
    std::shared_ptr<SwitcherModule*> self_;
};

} // namespace lexora
