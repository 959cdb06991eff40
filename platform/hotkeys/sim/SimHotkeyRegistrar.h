#pragma once

#include "platform/hotkeys/HotkeyRegistrar.h"

#include <map>
#include <set>
#include <utility>

namespace platform::sim {

// Registrations in memory; `taken` are combinations another program holds.
class SimHotkeyRegistrar final : public HotkeyRegistrar {
public:
    using Combo = std::pair<int64_t, uint32_t>; // key code, modifiers

    bool registerCombo(uint32_t id, int64_t keyCode, uint32_t modifiers) override
    {
        if (taken.contains({keyCode, modifiers}))
            return false;
        registered[id] = {keyCode, modifiers};
        return true;
    }
    void unregisterAll() override { registered.clear(); }

    // A press of a combination: fires its id when it is registered.
    bool press(int64_t keyCode, uint32_t modifiers)
    {
        for (const auto& [id, combo] : registered)
            if (combo == Combo{keyCode, modifiers} && onPressed) {
                onPressed(id);
                return true;
            }
        return false;
    }

    std::set<Combo> taken;
    std::map<uint32_t, Combo> registered;
};

} // namespace platform::sim
