#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// A template variable, written in a template as its Russian name in braces.
enum class PromptVariable { selection, clipboard, selectionOrClipboard, language, language2, app, date, time };

inline constexpr std::array<PromptVariable, 8> kAllPromptVariables = {
    PromptVariable::selection, PromptVariable::clipboard, PromptVariable::selectionOrClipboard,
    PromptVariable::language,  PromptVariable::language2, PromptVariable::app,
    PromptVariable::date,      PromptVariable::time,
};

// The Russian name: "Выделенный текст", …
std::string_view rawValue(PromptVariable variable);
// The exact name, or nullopt.
std::optional<PromptVariable> promptVariableFromRaw(std::string_view raw);
// "{" + name + "}": how the variable is written in a template.
std::string token(PromptVariable variable);
// The explanation shown beside the variable in the editors.
std::string_view hint(PromptVariable variable);
// Text variables are the ones wrapped in <text> tags for prompts.
bool isText(PromptVariable variable);

// What the AI prompt editors offer: all eight.
std::vector<PromptVariable> promptVariablesForPrompts();
// What the snippet editors offer: clipboard, date, time.
std::vector<PromptVariable> promptVariablesForSnippets();

} // namespace lexora
