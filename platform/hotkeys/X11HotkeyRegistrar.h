#pragma once

#include "platform/hotkeys/HotkeyRegistrar.h"

#include <memory>
#include <string>

namespace platform {

// Key combinations grabbed with XGrabKey on the root window, on a connection of their own that
// a thread of its own reads. Each combination is grabbed with every Caps Lock / Num Lock state;
// a BadAccess on any of them means another program holds it.
class X11HotkeyRegistrar final : public HotkeyRegistrar {
public:
    // nullptr when the display cannot be opened.
    static std::unique_ptr<X11HotkeyRegistrar> open(const std::string& displayName);
    ~X11HotkeyRegistrar() override;

    bool registerCombo(uint32_t id, int64_t keyCode, uint32_t modifiers) override;
    void unregisterAll() override;

    struct Impl;

private:
    explicit X11HotkeyRegistrar(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform
