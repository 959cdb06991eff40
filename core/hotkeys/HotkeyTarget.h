/*
 * Defines the value that says what a hotkey triggers. The factories are the way to build one from
 * its parts, and fromKey builds one from stored text; equality and hashing then let it serve as a
 * key in hashed containers.
 */
#pragma once

#include "core/hotkeys/LayoutCommand.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// What a hotkey triggers, keyed by a string: "panel", "emoji", "action.<UUID>", "layout.<command>".
class HotkeyTarget {
public:
    enum class Case { panel, emoji, action, layout };

    static HotkeyTarget panel() { return HotkeyTarget(Case::panel, {}, {}); }
    static HotkeyTarget emoji() { return HotkeyTarget(Case::emoji, {}, {}); }
    // `id`: an upper-case UUID text.
    static HotkeyTarget action(std::string id) { return HotkeyTarget(Case::action, std::move(id), {}); }
    static HotkeyTarget layout(LayoutCommand command) { return HotkeyTarget(Case::layout, {}, command); }
    // nullopt when `key` is no target key.
    static std::optional<HotkeyTarget> fromKey(std::string_view key);

    Case kind() const { return case_; }
    const std::string& actionID() const { return actionID_; }
    // Meaningful for the layout case only; the other factories pass an empty value here, which
    // reads as convert, so check kind() first.
    LayoutCommand command() const { return command_; }
    std::string key() const;

    bool operator==(const HotkeyTarget&) const = default;

private:
    HotkeyTarget(Case c, std::string id, LayoutCommand command)
        : case_(c)
        , actionID_(std::move(id))
        , command_(command)
    {
    }

    Case case_;
    std::string actionID_;
    LayoutCommand command_;
};

} // namespace lexora

template <> struct std::hash<lexora::HotkeyTarget> {
    size_t operator()(const lexora::HotkeyTarget& t) const noexcept
    {
        // Equal targets have equal keys and therefore equal hashes, as hashed containers require.
        return std::hash<std::string>{}(t.key());
    }
};
