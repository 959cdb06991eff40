#pragma once

#include "core/actions/PromptVariable.h"
#include "core/actions/TemplateContext.h"

#include <set>
#include <string>
#include <string_view>

namespace lexora {

// Templates of AI prompts and snippets: text with variables written as "{Name}". Pure.
namespace PromptTemplate {

// Which text a template works on.
enum class Requirement { selection, clipboard, selectionOrClipboard };

// Every variable whose token occurs in the template.
std::set<PromptVariable> variables(std::string_view templateText);
Requirement requirement(std::string_view templateText);
// Whether the context holds the text the template's requirement asks for.
bool isSatisfied(std::string_view templateText, const TemplateContext& context);
// Whether the text the template works on comes from the clipboard in this context.
bool usesClipboard(std::string_view templateText, const TemplateContext& context);
// One left-to-right pass; inserted values are never scanned again. With `wrapText` the text
// variables become "<text>\n" + value + "\n</text>".
std::string render(std::string_view templateText, const TemplateContext& context, bool wrapText);
// An AI action's prompt: text variables wrapped; with `appendTextIfMissing` a template without
// any text variable gets "\n\n{Выделенное или буфер}" first.
std::string renderPrompt(std::string_view templateText, const TemplateContext& context, bool appendTextIfMissing);
// Rewrites the older "{{ key }}" variables as tokens; idempotent.
std::string migrateLegacy(std::string_view text);

} // namespace PromptTemplate

} // namespace lexora
