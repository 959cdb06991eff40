#pragma once

#include "base/MainLoop.h"
#include "base/Observable.h"
#include "core/hotkeys/DoubleTapDetector.h"
#include "core/hotkeys/HotkeyBindings.h"

#include <functional>
#include <map>
#include <memory>
#include <unordered_set>

namespace platform {
class HotkeyRegistrar;
}

namespace lexora {

// The one registry and dispatcher of global hotkeys: key combinations through the registrar,
// modifier taps from the input events, one handler for every target that fires. Main thread.
class HotkeyCenter {
public:
    static constexpr auto kDoubleTapWait = std::chrono::milliseconds(400);

    explicit HotkeyCenter(platform::HotkeyRegistrar& registrar);
    ~HotkeyCenter();
    HotkeyCenter(const HotkeyCenter&) = delete;
    HotkeyCenter& operator=(const HotkeyCenter&) = delete;

    std::function<void(const HotkeyTarget&)> handler = [](const HotkeyTarget&) {};
    // Consulted only while registering: whoever changes its answer calls `refresh()`.
    std::function<bool(const HotkeyTarget&)> isActive = [](const HotkeyTarget&) { return true; };
    // Combinations the last registration pass could not register (another program holds them).
    base::Observable<std::unordered_set<Hotkey>> failed;
    DoubleTapDetector doubleTaps;

    void apply(HotkeyBindings bindings);
    void refresh();
    // A recording pauses every hotkey and tap; the last resume registers again.
    void pause();
    void resume();
    // One modifier tap, `time` in seconds on the event clock.
    void handleTap(ModifierKey key, double time);

    const HotkeyBindings& bindings() const { return bindings_; }
    int pauseCount() const { return pauseCount_; }
    // Registered combinations by their id, numbered from 1 in each pass.
    const std::map<uint32_t, HotkeyTarget>& comboTargets() const { return comboTargets_; }
    const std::map<ModifierKey, HotkeyTarget>& tapTargets() const { return tapTargets_; }
    const std::map<ModifierKey, HotkeyTarget>& doubleTapTargets() const { return doubleTapTargets_; }

private:
    void registerAll();
    void unregisterAll();
    void fire(uint32_t id);

    platform::HotkeyRegistrar& registrar_;
    std::map<uint32_t, HotkeyTarget> comboTargets_;
    std::map<ModifierKey, HotkeyTarget> tapTargets_;
    std::map<ModifierKey, HotkeyTarget> doubleTapTargets_;
    std::unique_ptr<base::Timer> pendingSingle_;
    HotkeyBindings bindings_;
    int pauseCount_ = 0;
};

} // namespace lexora
