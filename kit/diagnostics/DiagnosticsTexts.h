#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::DiagnosticsTexts {

// One row of a module's table of texts: the English key and its Russian text.
struct Translation {
    std::string_view key;
    std::string_view russian;
};

// `key` in `language` from `table`; the key itself when the table has no translation.
std::string translated(std::span<const Translation> table, std::string_view key, std::string_view language);

// The module's user-visible texts: English keys, looked up in the module's table for the
// language of the current locale; the key itself when no translation exists.
std::string localized(std::string_view key);
std::string localized(std::string_view key, std::string_view language);

// The language of the user's messages: "ru", "en", … The first of LANGUAGE's list that we have
// texts for, else the language of LC_ALL, LC_MESSAGES or LANG (the first one set). Within the
// application's own languages when it names them: one the user asks for, else its first.
std::string currentLanguage();
// The languages the application speaks, its own first; empty (as at start) leaves every language
// to the user's locale. Set once, before any text is shown.
void setApplicationLanguages(std::vector<std::string> languages);

// Puts `values` in place of "%1", "%2", … of a localised text in one pass, so that a value's
// own "%2" stays as it is; a number without a value stays too.
std::string formatted(std::string_view text, std::initializer_list<std::string_view> values);
std::string formatted(std::string_view text, std::string_view value);

} // namespace orvane::DiagnosticsTexts
