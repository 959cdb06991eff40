/*
 * Retypes text as if another layout had been active. keys() turns characters into strokes on the
 * source layout, and render() reads those strokes off the target. guessSource() picks a likely
 * source, and tokens() splits text into words and whitespace.
 */
#include "core/layout/LayoutConverter.h"

#include "base/Text.h"
#include "base/TextScan.h"

namespace lexora::LayoutConverter {

bool isPunctuationKey(const TypedKey& key)
{
    if (!isSingleCharacter(key.text))
        return false;
    // Symbols count too: whatever single character is not a letter, number or whitespace.
    return !base::isLetter(key.text) && !base::isNumber(key.text) && !base::isWhitespace(key.text);
}

// Applies the same Caps Lock rule as KeyLayout::character() but appends in place, so the two must
// change together. Without a stroke, or where the layout has no text for the key, the typed text
// stays.
void appendRendering(std::string& out, const TypedKey& key, const KeyLayout& layout)
{
    if (key.stroke) {
        if (const std::string* entry = layout.entry(key.stroke->keyCode, key.stroke->shift)) {
            if (key.stroke->capsLock && !key.stroke->shift && isSingleCharacter(*entry)
                && base::isLetter(*entry))
                out += base::uppercased(*entry);
            else
                out += *entry;
            return;
        }
    }
    out += key.text;
}

std::string render(std::span<const TypedKey> keys, const KeyLayout& layout)
{
    std::string out;
    out.reserve(keys.size() * 2);
    for (const TypedKey& key : keys)
        appendRendering(out, key, layout);
    return out;
}

// Keys that are all punctuation come back as typed, whatever the flags. Otherwise the first other
// key stops both scans, so the edges cannot overlap. For "ghbdtn," lead is 0 and trail is 1: with
// trailing set, index 6 keeps its comma, and without it the layout renders that key.
std::string renderKeepingEdgePunctuation(
    std::span<const TypedKey> keys, const KeyLayout& layout, bool leading, bool trailing)
{
    std::string out;
    if (keys.empty())
        return out;
    size_t lead = 0;
    while (lead < keys.size() && isPunctuationKey(keys[lead]))
        ++lead;
    if (lead == keys.size()) {
        for (const TypedKey& key : keys)
            out += key.text;
        return out;
    }
    size_t trail = 0;
    while (trail < keys.size() - lead && isPunctuationKey(keys[keys.size() - 1 - trail]))
        ++trail;
    out.reserve(keys.size() * 2);
    for (size_t i = 0; i < keys.size(); ++i) {
        bool own = (i < lead && leading) || (i >= keys.size() - trail && trailing);
        if (own)
            out += keys[i].text;
        else
            appendRendering(out, keys[i], layout);
    }
    return out;
}

std::vector<TypedKey> keys(std::string_view text, const KeyLayout& source)
{
    std::vector<TypedKey> out;
    base::forEachCharacter(text,
        [&](std::string_view c) { out.emplace_back(source.stroke(c), std::string(c), source.id(), 1); });
    return out;
}

std::string convert(std::string_view text, const KeyLayout& source, const KeyLayout& target)
{
    return render(keys(text, source), target);
}

std::optional<KeyLayout> guessSource(std::string_view text, std::span<const KeyLayout> layouts)
{
    std::vector<std::string_view> letters;
    base::forEachCharacter(text, [&](std::string_view c) {
        if (base::isLetter(c))
            letters.push_back(c);
    });
    std::optional<KeyLayout> best;
    // Starting at zero with a strict comparison gives nullopt when no layout knows a letter of the
    // text, and lets the earlier layout win a tie.
    size_t bestCount = 0;
    for (const KeyLayout& layout : layouts) {
        size_t count = 0;
        for (std::string_view c : letters)
            if (layout.hasLetter(c))
                ++count;
        if (count > bestCount) {
            bestCount = count;
            best = layout;
        }
    }
    return best;
}

// Words and whitespace runs alternate and join back into the input: "ab c" gives "ab", " " and
// "c". Empty text gives no tokens.
std::vector<Token> tokens(std::string_view text)
{
    std::vector<Token> out;
    Token current;
    base::forEachCharacter(text, [&](std::string_view c) {
        bool word = !base::isWhitespace(c);
        if (!current.text.empty() && word != current.isWord) {
            out.push_back(std::move(current));
            current = Token{};
        }
        current.isWord = word;
        current.text += c;
    });
    if (!current.text.empty())
        out.push_back(std::move(current));
    return out;
}

} // namespace lexora::LayoutConverter
