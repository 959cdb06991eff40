/*
 * Gives each variable its Russian name, its token and its hint, and sorts variables into the
 * groups used by rendering and by the editors. The name in `rawValue` is also the template syntax,
 * since `token` only puts braces around it. Changing a name therefore leaves templates written
 * with the old one unrecognized.
 */
#include "core/actions/PromptVariable.h"

#include "base/RawValue.h"

namespace lexora {

std::string_view rawValue(PromptVariable variable)
{
    switch (variable) {
    case PromptVariable::selection:
        return "Выделенный текст";
    case PromptVariable::clipboard:
        return "Буфер обмена";
    case PromptVariable::selectionOrClipboard:
        return "Выделенное или буфер";
    case PromptVariable::language:
        return "Основной язык";
    case PromptVariable::language2:
        return "Второй язык";
    case PromptVariable::app:
        return "Приложение";
    case PromptVariable::date:
        return "Дата";
    case PromptVariable::time:
        return "Время";
    }
    return {};
}

// Takes the bare name: "Дата" gives `date`, while "{Дата}" with its braces gives nullopt.
std::optional<PromptVariable> promptVariableFromRaw(std::string_view raw)
{
    return base::caseWithRawValue(kAllPromptVariables, raw);
}

std::string token(PromptVariable variable) { return "{" + std::string(rawValue(variable)) + "}"; }

std::string_view hint(PromptVariable variable)
{
    switch (variable) {
    case PromptVariable::selection:
        return "Текст, выделенный в программе";
    case PromptVariable::clipboard:
        return "То, что сейчас скопировано";
    case PromptVariable::selectionOrClipboard:
        return "Выделенный текст, а если его нет — буфер обмена";
    case PromptVariable::language:
        return "Основной язык из настроек";
    case PromptVariable::language2:
        return "Второй язык из настроек";
    case PromptVariable::app:
        return "Название программы, в которой ты работаешь";
    case PromptVariable::date:
        return "Сегодняшняя дата";
    case PromptVariable::time:
        return "Текущее время";
    }
    return {};
}

// `renderPrompt` relies on this as well: a text variable left out here would be inserted without
// tags, and a template using only it would get a second text appended.
bool isText(PromptVariable variable)
{
    return variable == PromptVariable::selection || variable == PromptVariable::clipboard ||
           variable == PromptVariable::selectionOrClipboard;
}

std::vector<PromptVariable> promptVariablesForPrompts()
{
    return {kAllPromptVariables.begin(), kAllPromptVariables.end()};
}

// Limits only what is offered. `render` replaces every variable it finds in a template, whether or
// not it is in this list.
std::vector<PromptVariable> promptVariablesForSnippets()
{
    return {PromptVariable::clipboard, PromptVariable::date, PromptVariable::time};
}

} // namespace lexora
