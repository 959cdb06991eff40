/*
 * Finds variable tokens in templates, works out which text a template needs and puts values from a
 * context in place of the tokens. `variables` is the base of the questions: `requirement` reads
 * its set, and `isSatisfied` and `usesClipboard` build on `requirement`. `render` scans by itself
 * with `tokenAt`, and `renderPrompt` completes the template before calling it. `migrateLegacy`
 * stands apart and only rewrites old templates into the token form the others understand. The only
 * shared state is constant tables built on first use.
 */
#include "core/actions/PromptTemplate.h"

#include "base/TextScan.h"

#include "base/DateFormat.h"
#include "base/Regex.h"
#include "base/Text.h"

#include <array>
#include <optional>
#include <vector>

namespace lexora::PromptTemplate {

namespace {

// With these patterns 5 March 2024 at 14:07 is written "05.03.24" and "14:07".
constexpr std::string_view kDatePattern = "dd.MM.yy";
constexpr std::string_view kTimePattern = "HH:mm";
constexpr const char* kDateLocale = "ru_RU";

// The tokens as characters (NFC), so a template matches them by canonical equivalence.
const std::array<std::vector<std::string>, kAllPromptVariables.size()>& tokenCharacters()
{
    static const auto table = [] {
        std::array<std::vector<std::string>, kAllPromptVariables.size()> result;
        for (size_t i = 0; i < kAllPromptVariables.size(); ++i) {
            // The characters are views into this string, so it needs a name that outlives the loop
            // below.
            std::string tokenText = token(kAllPromptVariables[i]);
            for (std::string_view character : base::graphemes(tokenText))
                result[i].push_back(base::nfc(character));
        }
        return result;
    }();
    return table;
}

// The variable whose token starts at character `index`, if any.
std::optional<PromptVariable> tokenAt(const std::vector<std::string_view>& characters, size_t index)
{
    // Every token starts with "{", so any other character is turned down before anything is
    // normalized, and the comparison below can begin at its second character.
    if (characters[index] != "{")
        return std::nullopt;
    const auto& tokens = tokenCharacters();
    for (size_t v = 0; v < tokens.size(); ++v) {
        const auto& tokenChars = tokens[v];
        // Tokens differ in length, so one that would run past the end is skipped while shorter
        // ones are still tried: with six characters left "{Дата}" (6) can match and "{Время}" (7)
        // cannot.
        if (index + tokenChars.size() > characters.size())
            continue;
        bool matches = true;
        for (size_t k = 1; k < tokenChars.size() && matches; ++k)
            matches = base::nfc(characters[index + k]) == tokenChars[k];
        // The first match is the only possible one: a token's single "}" is its last character, so
        // no token is the beginning of another.
        if (matches)
            return kAllPromptVariables[v];
    }
    return std::nullopt;
}

bool usesAnyText(const std::set<PromptVariable>& used)
{
    for (PromptVariable variable : used) {
        if (isText(variable))
            return true;
    }
    return false;
}

std::string value(PromptVariable variable, const TemplateContext& context)
{
    switch (variable) {
    case PromptVariable::selection:
        return context.selection;
    case PromptVariable::clipboard:
        return context.clipboard;
    case PromptVariable::selectionOrClipboard:
        // `usesClipboard` makes the same blank test, so the source it reports and the text
        // inserted here agree. Keep the two in step.
        return base::isBlank(context.selection) ? context.clipboard : context.selection;
    case PromptVariable::language:
        return context.language;
    case PromptVariable::language2:
        return context.language2;
    case PromptVariable::app:
        return context.appName;
    case PromptVariable::date:
        return base::formatDate(context.now, kDatePattern, kDateLocale);
    case PromptVariable::time:
        return base::formatDate(context.now, kTimePattern, kDateLocale);
    }
    return {};
}

// Text between <text> tags never ends the block early: every "</text" in it, in any case, is
// written "<\/text", so the model always sees where the data ends.
std::string withoutClosingTag(std::string_view data)
{
    std::string result;
    result.reserve(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        result += data[i];
        // `i + 5` is the index of the last byte of the six-byte "</text", so a match that ends
        // exactly at the end of the data is still found. The backslash goes in after "<" and the
        // loop then copies "/" as usual: "</Text>" becomes "<\/Text>".
        if (data[i] == '<' && i + 5 < data.size() && data[i + 1] == '/'
            && base::lowercased(data.substr(i + 2, 4)) == "text")
            result += '\\';
    }
    return result;
}

} // namespace

std::set<PromptVariable> variables(std::string_view templateText)
{
    std::set<PromptVariable> used;
    // Asked for every action at every opening of the panel: most templates take the quick ways.
    if (templateText.find('{') == std::string_view::npos)
        return used;
    if (base::isSimpleText(templateText)) {
        // Each code point is a character of its own, already in NFC: tokens match byte for byte.
        static const auto tokens = [] {
            std::array<std::string, kAllPromptVariables.size()> all;
            for (size_t v = 0; v < all.size(); ++v)
                all[v] = token(kAllPromptVariables[v]);
            return all;
        }();
        for (size_t v = 0; v < tokens.size(); ++v)
            if (templateText.find(tokens[v]) != std::string_view::npos)
                used.insert(kAllPromptVariables[v]);
        return used;
    }
    // Text with combining marks needs whole characters: a "й" typed as "и" plus a breve still
    // matches the token after normalization, which a byte search would miss.
    auto characters = base::graphemes(templateText);
    for (size_t i = 0; i < characters.size(); ++i) {
        if (auto variable = tokenAt(characters, i))
            used.insert(*variable);
    }
    return used;
}

Requirement requirement(std::string_view templateText)
{
    // The strictest need wins. "{Выделенный текст}" asks for a selection even beside "{Буфер
    // обмена}", while "{Буфер обмена}" together with "{Выделенное или буфер}" is content with
    // either text. A template without text variables also lands on the last return, which fits the
    // token `renderPrompt` can append to it.
    auto used = variables(templateText);
    if (used.contains(PromptVariable::selection))
        return Requirement::selection;
    if (used.contains(PromptVariable::clipboard) && !used.contains(PromptVariable::selectionOrClipboard))
        return Requirement::clipboard;
    return Requirement::selectionOrClipboard;
}

bool isSatisfied(std::string_view templateText, const TemplateContext& context)
{
    switch (requirement(templateText)) {
    case Requirement::selection:
        return !base::isBlank(context.selection);
    case Requirement::clipboard:
        return !base::isBlank(context.clipboard);
    case Requirement::selectionOrClipboard:
        return !base::isBlank(context.selection) || !base::isBlank(context.clipboard);
    }
    return false;
}

bool usesClipboard(std::string_view templateText, const TemplateContext& context)
{
    // A template bound to the selection answers false even when it also contains "{Буфер обмена}":
    // the answer is about the main text, not about every value inserted.
    switch (requirement(templateText)) {
    case Requirement::selection:
        return false;
    case Requirement::clipboard:
        return true;
    case Requirement::selectionOrClipboard:
        return base::isBlank(context.selection);
    }
    return false;
}

std::string render(std::string_view templateText, const TemplateContext& context, bool wrapText)
{
    std::string result;
    result.reserve(templateText.size());
    auto characters = base::graphemes(templateText);
    size_t i = 0;
    while (i < characters.size()) {
        auto variable = tokenAt(characters, i);
        if (!variable) {
            // Copies the original bytes, not the normalized form used for matching, so text
            // outside tokens comes out unchanged.
            result += characters[i];
            ++i;
            continue;
        }
        // Only the wrapped form escapes closing tags. Without `wrapText` the value goes in exactly
        // as captured, and variables such as the date or language are never wrapped.
        if (wrapText && isText(*variable))
            result += "<text>\n" + withoutClosingTag(value(*variable, context)) + "\n</text>";
        else
            result += value(*variable, context);
        // Skips the whole token, for example six characters for "{Дата}". The enum value serves as
        // index into the table, so `kAllPromptVariables` must list the variables in the order of
        // their declaration.
        i += tokenCharacters()[static_cast<size_t>(*variable)].size();
    }
    return result;
}

std::string renderPrompt(std::string_view templateText, const TemplateContext& context, bool appendTextIfMissing)
{
    std::string full(templateText);
    // A token is appended, not the text itself, so that `render` also applies the clipboard
    // fallback, the tags and the escaping to it.
    if (appendTextIfMissing && !usesAnyText(variables(templateText)))
        full += "\n\n" + token(PromptVariable::selectionOrClipboard);
    return render(full, context, true);
}

std::string migrateLegacy(std::string_view text)
{
    struct LegacyKey {
        std::string_view key;
        PromptVariable variable;
    };
    static const base::Regex wrappedText(R"(<text>\s*\{\{\s*text\s*\}\}\s*</text>)");
    static const std::array<LegacyKey, 7> keys = {{
        {"text", PromptVariable::selectionOrClipboard},
        {"clipboard", PromptVariable::clipboard},
        {"language2", PromptVariable::language2},
        {"language", PromptVariable::language},
        {"app", PromptVariable::app},
        {"date", PromptVariable::date},
        {"time", PromptVariable::time},
    }};
    // Built from `keys` in the same order, because the replacement loop pairs pattern and variable
    // by index. Each pattern demands the closing braces right after the key and optional spaces,
    // so "language" does not match inside "{{language2}}".
    static const std::vector<base::Regex> keyPatterns = [] {
        std::vector<base::Regex> patterns;
        for (const LegacyKey& key : keys)
            patterns.emplace_back(R"(\{\{\s*)" + std::string(key.key) + R"(\s*\}\})");
        return patterns;
    }();

    // The wrapped form has to go first, tags included: `renderPrompt` adds its own <text> tags,
    // and replacing only the inner "{{text}}" would leave one pair nested in another. Tokens have
    // single braces, so no pattern finds them on a second run.
    std::string result = wrappedText.replaceAll(text, token(PromptVariable::selectionOrClipboard));
    for (size_t i = 0; i < keys.size(); ++i)
        result = keyPatterns[i].replaceAll(result, token(keys[i].variable));
    return result;
}

} // namespace lexora::PromptTemplate
