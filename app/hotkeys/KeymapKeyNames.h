#pragma once

#include "base/Observable.h"

namespace platform {
class XkbKeyboardSources;
}

namespace lexora {

// Names the keys of hotkeys by the server's keymap (its first Latin group) while it lives, so
// AZERTY, QWERTZ and Dvorak users see their own letters. The sources reload the keymap on every
// change, and each name is read from them afresh; names already on screen are told to renew.
// Main thread.
class KeymapKeyNames {
public:
    explicit KeymapKeyNames(platform::XkbKeyboardSources& sources);
    ~KeymapKeyNames();
    KeymapKeyNames(const KeymapKeyNames&) = delete;
    KeymapKeyNames& operator=(const KeymapKeyNames&) = delete;

private:
    base::Subscription keymapChanged_;
};

} // namespace lexora
