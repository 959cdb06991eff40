#pragma once

#include "base/JsonFwd.h"
#include "core/hotkeys/Hotkey.h"
#include "core/hotkeys/HotkeyTarget.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lexora {

// The hotkeys of every target, keyed by the target's key (read keys are normalised to it). Keys
// that name no target are kept and written back, but no operation that needs a target sees them.
struct HotkeyBindings {
    std::map<std::string, std::vector<Hotkey>> map;

    bool operator==(const HotkeyBindings&) const = default;

    static const HotkeyBindings& defaults();

    std::vector<Hotkey> hotkeys(const HotkeyTarget& target) const;
    std::optional<HotkeyTarget> owner(const Hotkey& hotkey) const;
    // Appends unless bound already; returns the other target that holds the hotkey (then
    // nothing changes).
    std::optional<HotkeyTarget> add(const Hotkey& hotkey, const HotkeyTarget& target);
    // Drops the target's entry when its list becomes empty.
    void remove(const Hotkey& hotkey, const HotkeyTarget& target);
    void removeAll(const HotkeyTarget& target);
    // Every (hotkey, target) of the entries whose key names a target, in map and list order.
    std::vector<std::pair<Hotkey, HotkeyTarget>> all() const;

    base::Json toJson() const;
    // nullopt when "map" is missing or no object. A malformed entry or hotkey is skipped and
    // logged; the rest is kept, so one bad entry never costs the user every binding.
    static std::optional<HotkeyBindings> fromJson(const base::Json& json);
};

} // namespace lexora
