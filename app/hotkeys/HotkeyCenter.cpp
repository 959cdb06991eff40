#include "app/hotkeys/HotkeyCenter.h"

#include "kit/diagnostics/Log.h"
#include "platform/hotkeys/HotkeyRegistrar.h"

#include <limits>

namespace lexora {

HotkeyCenter::HotkeyCenter(platform::HotkeyRegistrar& registrar)
    : registrar_(registrar)
{
    registrar_.onPressed = [this](uint32_t id) { fire(id); };
}

HotkeyCenter::~HotkeyCenter()
{
    registrar_.onPressed = nullptr;
    unregisterAll();
}

void HotkeyCenter::apply(HotkeyBindings bindings)
{
    bindings_ = std::move(bindings);
    if (pauseCount_ == 0)
        registerAll();
}

void HotkeyCenter::refresh()
{
    if (pauseCount_ == 0)
        registerAll();
}

void HotkeyCenter::pause()
{
    if (++pauseCount_ == 1)
        unregisterAll();
}

void HotkeyCenter::resume()
{
    int before = pauseCount_;
    pauseCount_ = std::max(pauseCount_ - 1, 0);
    if (before <= 1)
        registerAll();
}

void HotkeyCenter::registerAll()
{
    unregisterAll();
    std::unordered_set<Hotkey> refused;
    uint32_t id = 1;
    for (const auto& [hotkey, target] : bindings_.all()) {
        if (!isActive(target))
            continue;
        switch (hotkey.kind()) {
        case Hotkey::Case::tap:
            tapTargets_.insert_or_assign(hotkey.key(), target);
            break;
        case Hotkey::Case::doubleTap:
            doubleTapTargets_.insert_or_assign(hotkey.key(), target);
            break;
        case Hotkey::Case::combo: {
            int64_t keyCode = hotkey.keyCode();
            bool fits = keyCode >= 0 && keyCode <= std::numeric_limits<uint32_t>::max();
            auto modifiers = static_cast<uint32_t>(hotkey.modifiers().rawValue & 0xF);
            if (fits && registrar_.registerCombo(id, keyCode, modifiers)) {
                comboTargets_.insert_or_assign(id, target);
                ++id;
            } else {
                refused.insert(hotkey);
            }
            break;
        }
        }
    }
    if (!refused.empty() && refused != failed.get())
        orvane::Log::warn("Горячие клавиши: не зарегистрированы (заняты другой программой?): "
            + std::to_string(refused.size()));
    failed.set(std::move(refused));
}

void HotkeyCenter::unregisterAll()
{
    registrar_.unregisterAll();
    comboTargets_.clear();
    tapTargets_.clear();
    doubleTapTargets_.clear();
    pendingSingle_.reset();
}

void HotkeyCenter::fire(uint32_t id)
{
    if (auto it = comboTargets_.find(id); it != comboTargets_.end())
        handler(it->second);
}

void HotkeyCenter::handleTap(ModifierKey key, double time)
{
    if (pauseCount_ != 0)
        return;
    auto single = tapTargets_.find(key);
    auto dbl = doubleTapTargets_.find(key);
    if (doubleTaps.tap(key, time)) {
        pendingSingle_.reset();
        if (dbl != doubleTapTargets_.end()) {
            handler(dbl->second);
            return;
        }
    }
    if (single == tapTargets_.end())
        return;
    if (dbl == doubleTapTargets_.end()) {
        handler(single->second);
        return;
    }
    HotkeyTarget target = single->second;
    pendingSingle_ = base::mainLoop().postAfter(kDoubleTapWait, [this, target] {
        // The fired timer stays in `pendingSingle_`: dropping it here would delete the timer
        // inside its own call.
        if (pauseCount_ == 0)
            handler(target);
    });
}

} // namespace lexora
