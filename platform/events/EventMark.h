#pragma once

#include <cstdint>

namespace platform {

// What our own synthesized key events are for; hardware events carry none.
enum class EventMark : uint32_t {
    none = 0,
    ownInput = 1, // the key sender, the clipboard's copy and paste, snippet expansion
    switcherTyping = 2, // the layout switcher's retyping
    replay = 3, // keys the switcher held and plays again: the user's typing
};

} // namespace platform
