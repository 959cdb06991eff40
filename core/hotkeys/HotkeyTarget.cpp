/*
 * Translates hotkey targets and layout commands to their stored strings and back. key and fromKey
 * share the two prefixes, so both directions must change together, or saved bindings stop finding
 * their target.
 */
#include "core/hotkeys/HotkeyTarget.h"

#include "base/Json.h"
#include "base/RawValue.h"

namespace lexora {

std::string_view rawValue(LayoutCommand command)
{
    switch (command) {
    case LayoutCommand::convert:
        return "convert";
    case LayoutCommand::convertAlt:
        return "convertAlt";
    case LayoutCommand::undo:
        return "undo";
    case LayoutCommand::toggleAuto:
        return "toggleAuto";
    }
    return {};
}

std::optional<LayoutCommand> layoutCommandFromRaw(std::string_view raw)
{
    return base::caseWithRawValue(kAllLayoutCommands, raw);
}

namespace {
constexpr std::string_view kLayoutPrefix = "layout.";
constexpr std::string_view kActionPrefix = "action.";
} // namespace

std::optional<HotkeyTarget> HotkeyTarget::fromKey(std::string_view key)
{
    if (key == "panel")
        return panel();
    if (key == "emoji")
        return emoji();
    if (key.starts_with(kLayoutPrefix)) {
        // The rest after the prefix must match a command's raw value: "layout.undo" gives the undo
        // command, and a bare "layout." gives nullopt.
        if (auto command = layoutCommandFromRaw(key.substr(kLayoutPrefix.size())))
            return layout(*command);
        return std::nullopt;
    }
    if (key.starts_with(kActionPrefix)) {
        // The id is normalised before it is stored, so key() of the result can differ in spelling
        // from the text that was read, and equal ids compare equal.
        if (auto id = base::normalizedUUID(key.substr(kActionPrefix.size())))
            return action(*id);
        return std::nullopt;
    }
    return std::nullopt;
}

std::string HotkeyTarget::key() const
{
    switch (case_) {
    case Case::panel:
        return "panel";
    case Case::emoji:
        return "emoji";
    case Case::action:
        return std::string(kActionPrefix) + actionID_;
    case Case::layout:
        return std::string(kLayoutPrefix) + std::string(rawValue(command_));
    }
    return {};
}

} // namespace lexora
