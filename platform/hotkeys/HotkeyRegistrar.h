#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Global key combinations, system-wide. Main thread.
class HotkeyRegistrar {
public:
    virtual ~HotkeyRegistrar() = default;

    // Registers `keyCode` (a canonical key position) with `modifiers` (`KeyModifiers` bits) under
    // `id`; false when the system refuses it (another program holds it, or the key is unknown).
    virtual bool registerCombo(uint32_t id, int64_t keyCode, uint32_t modifiers) = 0;
    virtual void unregisterAll() = 0;

    // Called on the main thread once per press of a registered combination; holding it down
    // (auto-repeat) calls it no further.
    std::function<void(uint32_t id)> onPressed;
};

} // namespace platform
