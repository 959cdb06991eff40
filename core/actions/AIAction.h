#pragma once

#include "base/JsonFwd.h"
#include "core/actions/ResultMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// A named prompt the user runs on text from the action panel or a hotkey.
struct AIAction {
    std::string id{}; // upper-case UUID
    std::string title{};
    std::string icon = "sparkles"; // a symbol name
    std::string prompt{};          // a prompt template
    ResultMode mode = ResultMode::auto_;
    std::optional<std::string> model{}; // nullopt: the model chosen in the settings
    bool isEnabled = true;
    int64_t sortOrder = 0;
    bool keepFormatting = false; // send the text's rich form as Markdown

    bool operator==(const AIAction&) const = default;

    // Every field by its name; "model" only when set.
    base::Json toJson() const;
    // Needs "id" (a UUID), "title" and "prompt"; other keys may be missing or null. A value of
    // the wrong type or an unknown mode fails the whole action.
    static std::optional<AIAction> fromJson(const base::Json& json);

    // The eight built-in actions, made once per process.
    static const std::vector<AIAction>& defaults();
    static const std::string translateID;
    static const std::string fixID;
    // Sent as the system text of every AI request.
    static const std::string systemPrompt;
    // Appended to the system text when the text sent is Markdown.
    static const std::string markdownNote;

    // The template of a follow-up change to an answer.
    static std::string refinePrompt(std::string_view instruction);
    // The template of a free-form instruction typed into the panel.
    static std::string freeCommandPrompt(std::string_view text, bool withSelection);
};

} // namespace lexora

template <>
struct std::hash<lexora::AIAction> {
    size_t operator()(const lexora::AIAction& action) const noexcept
    {
        size_t seed = 0;
        auto mix = [&seed](size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
        std::hash<std::string> text;
        mix(text(action.id));
        mix(text(action.title));
        mix(text(action.icon));
        mix(text(action.prompt));
        mix(static_cast<size_t>(action.mode));
        mix(action.model ? text(*action.model) : 0x5bd1e995);
        mix(action.isEnabled);
        mix(std::hash<int64_t>{}(action.sortOrder));
        mix(action.keepFormatting);
        return seed;
    }
};
