// Conversion of text the switcher did not see typed: selections, text read before the caret,
// the action panel's layout-fix item.

#include "base/Text.h"
#include "base/TextScan.h"
#include "core/layout/LayoutConverter.h"
#include "core/layout/LayoutFixer.h"

#include <algorithm>
#include <map>

namespace lexora {

namespace {

// Every non-whitespace character has a key in the layout.
bool canTypeText(const KeyLayout& layout, std::string_view text)
{
    // Empty text and pure whitespace pass. Each step overwrites the flag, so the scan has to stop
    // at the first character that fails; the returned value does that.
    bool all = true;
    base::forEachCharacter(text, [&](std::string_view c) {
        all = base::isWhitespace(c) || layout.canType(c);
        return all;
    });
    return all;
}

// False for digits, punctuation and empty text, which sends convertText down its punctuation path.
bool hasLetter(std::string_view text)
{
    bool found = false;
    base::forEachCharacter(text, [&](std::string_view c) {
        found = base::isLetter(c);
        return !found;
    });
    return found;
}

// Both tests are needed: a digit or mark does not count even if the layout can type it, nor does a
// letter the layout lacks.
bool holdsLetterOf(std::string_view text, const KeyLayout& layout)
{
    bool found = false;
    base::forEachCharacter(text, [&](std::string_view c) {
        found = base::isLetter(c) && layout.hasLetter(c);
        return !found;
    });
    return found;
}

// Compares ids only, and takes a list of any length; convertPunctuation also uses it to search its
// possible sources.
bool inPair(std::span<const KeyLayout> pair, const KeyLayout& layout)
{
    return std::any_of(pair.begin(), pair.end(), [&](const KeyLayout& l) { return l.id() == layout.id(); });
}

} // namespace

// Gives an empty span when both lists are empty, so callers must check before taking the front.
std::span<const KeyLayout> LayoutFixer::candidateLayouts() const
{
    return layouts.empty() ? std::span<const KeyLayout>(pair) : std::span<const KeyLayout>(layouts);
}

// Guesses the source for each word separately, so text that mixes layouts gets keys from the right
// layout word by word. Whitespace and words without a clear source use the layout guessed for the
// whole text, or else the first candidate.
std::vector<TypedKey> LayoutFixer::keysForScreenText(std::string_view text) const
{
    std::span<const KeyLayout> candidates = candidateLayouts();
    std::optional<KeyLayout> fallback = LayoutConverter::guessSource(text, candidates);
    if (!fallback && !candidates.empty())
        fallback = candidates.front();
    std::vector<TypedKey> out;
    for (const LayoutConverter::Token& token : LayoutConverter::tokens(text)) {
        std::optional<KeyLayout> source;
        if (token.isWord)
            source = LayoutConverter::guessSource(token.text, candidates);
        if (!source)
            source = fallback;
        if (source) {
            std::vector<TypedKey> keys = LayoutConverter::keys(token.text, *source);
            out.insert(out.end(), std::make_move_iterator(keys.begin()), std::make_move_iterator(keys.end()));
        } else {
            // Reached only without any candidate layout, since otherwise fallback holds at least
            // the first one. Each character then becomes its own key, so no text is lost.
            base::forEachCharacter(token.text, [&](std::string_view c) {
                out.emplace_back(std::nullopt, std::string(c), std::string(), 1);
            });
        }
    }
    return out;
}

// Guesses one source for the whole text, then converts word by word. Words that hold no letter of
// the source can stay as they are, so a selection that is already partly right is not spoiled.
std::optional<LayoutFixer::TextConversion> LayoutFixer::convertText(std::string_view text,
    const std::optional<KeyLayout>& target, const std::optional<std::string>& context,
    const std::optional<KeyLayout>& current) const
{
    std::span<const KeyLayout> candidates = candidateLayouts();
    // Without letters there is nothing to guess a source from, so context and the current layout
    // have to decide.
    if (!hasLetter(text))
        return convertPunctuation(text, target, context, current, candidates);
    std::optional<KeyLayout> source = LayoutConverter::guessSource(text, candidates);
    if (!source)
        return std::nullopt;
    // An explicit target wins over the partner of the source.
    std::optional<KeyLayout> destination = target ? target : partner(source);
    if (!destination || destination->id() == source->id())
        return std::nullopt;

    std::vector<LayoutConverter::Token> tokens = LayoutConverter::tokens(text);
    // Per word token: 1 = holds a letter of the source, 0 = no letter at all, −1 = other letters.
    std::vector<int> kind(tokens.size(), -2);
    for (size_t i = 0; i < tokens.size(); ++i) {
        // Separators keep −2, which matches no test below, so they are copied unchanged.
        if (!tokens[i].isWord)
            continue;
        if (holdsLetterOf(tokens[i].text, *source))
            kind[i] = 1;
        else
            kind[i] = hasLetter(tokens[i].text) ? -1 : 0;
    }
    // Looks at the nearest word on each side, skipping separators. It reads kind and not what was
    // converted, so the effect does not spread: with word kinds 1, 0, 0 the first 0 is converted,
    // but the second stays because its only neighbour is a 0.
    auto neighbourIsLetterWord = [&](size_t i) {
        for (size_t j = i; j-- > 0;)
            if (tokens[j].isWord) {
                if (kind[j] == 1)
                    return true;
                break;
            }
        // Only the first word to the right counts, whatever its kind.
        for (size_t j = i + 1; j < tokens.size(); ++j)
            if (tokens[j].isWord)
                return kind[j] == 1;
        return false;
    };
    std::string result;
    for (size_t i = 0; i < tokens.size(); ++i) {
        bool converted = tokens[i].isWord && (kind[i] == 1 || (kind[i] == 0 && neighbourIsLetterWord(i)));
        if (converted)
            result += LayoutConverter::convert(tokens[i].text, *source, *destination);
        else
            result += tokens[i].text;
    }
    return TextConversion{std::move(result), *source, *destination};
}

// Works in one of two directions. With a destination known from target or context, it looks for a
// layout the text could have been typed in; otherwise it starts from the current layout and goes
// to its partner. Either way the source must be able to type every non-whitespace character.
std::optional<LayoutFixer::TextConversion> LayoutFixer::convertPunctuation(std::string_view text,
    const std::optional<KeyLayout>& target, const std::optional<std::string>& context,
    const std::optional<KeyLayout>& current, std::span<const KeyLayout> candidates) const
{
    std::optional<KeyLayout> destination = target;
    // The context is consulted only when no target is given.
    if (!destination && context)
        destination = LayoutConverter::guessSource(*context, candidates);
    std::optional<KeyLayout> source;
    if (destination) {
        std::vector<KeyLayout> sources;
        for (const KeyLayout& l : candidates)
            if (l.id() != destination->id() && canTypeText(l, text))
                sources.push_back(l);
        // The destination's partner is preferred if it can type the text; otherwise candidate
        // order decides.
        std::optional<KeyLayout> preferred = partner(destination);
        if (preferred && inPair(sources, *preferred))
            source = preferred;
        else if (!sources.empty())
            source = sources.front();
        if (!source)
            return std::nullopt;
    } else {
        // The current layout is the likeliest source, so the candidates are tried only when it
        // cannot type the text.
        if (current && canTypeText(*current, text)) {
            source = current;
        } else {
            for (const KeyLayout& l : candidates) {
                if (canTypeText(l, text)) {
                    source = l;
                    break;
                }
            }
        }
        if (!source)
            return std::nullopt;
        destination = partner(source);
        if (!destination)
            return std::nullopt;
    }
    // Matters only for the partner route, as sources already leaves out the destination.
    if (source->id() == destination->id())
        return std::nullopt;
    std::string converted = LayoutConverter::convert(text, *source, *destination);
    // Marks that sit on the same keys in both layouts come back unchanged, and that counts as
    // nothing to convert.
    if (sameText(converted, text))
        return std::nullopt;
    return TextConversion{std::move(converted), *source, *destination};
}

// Takes the layout with the most keys as the source. With one layout in use the destination is its
// partner; with several it is another layout found among the keys.
std::optional<LayoutFixer::TextConversion> LayoutFixer::convertTyped(std::span<const TypedKey> keys) const
{
    std::vector<std::pair<std::string, int>> tally; // in order of first appearance
    for (const TypedKey& key : keys) {
        // Whitespace and keys without a stroke say nothing about the layout, so they get no vote.
        if (!key.stroke || key.isWhitespace())
            continue;
        auto it = std::find_if(
            tally.begin(), tally.end(), [&](const auto& e) { return e.first == key.layoutID; });
        if (it == tally.end())
            tally.emplace_back(key.layoutID, 1);
        else
            ++it->second;
    }
    if (tally.empty())
        return std::nullopt;
    auto top = tally.begin();
    // The strict comparison leaves a tie to the layout seen first: counts of 2 and 2 keep the
    // first entry.
    for (auto it = tally.begin(); it != tally.end(); ++it)
        if (it->second > top->second)
            top = it;
    std::optional<KeyLayout> source = layout(top->first);
    if (!source)
        return std::nullopt;
    std::optional<KeyLayout> destination;
    if (tally.size() == 1) {
        destination = partner(source);
    } else {
        // Takes the first other id by appearance, not by count: with 5, 1 and 2 keys in that
        // order, the one with 1 is chosen. If layout does not know that id, later ones are not
        // tried.
        for (const auto& [id, count] : tally) {
            if (id != top->first) {
                destination = layout(id);
                break;
            }
        }
    }
    if (!destination)
        return std::nullopt;
    // Whitespace with a screenLength below 1 is left out of the rendered text; other keys stay
    // whatever their length.
    std::vector<TypedKey> kept;
    for (const TypedKey& key : keys)
        if (!(key.isWhitespace() && key.screenLength < 1))
            kept.push_back(key);
    return TextConversion{LayoutConverter::render(kept, *destination), *source, *destination};
}

// Tries each ordered pair of candidates, so three layouts give at most six results. Text that no
// candidate can type in full gives an empty list.
std::vector<LayoutFixer::TextConversion> LayoutFixer::allConversions(std::string_view text) const
{
    std::span<const KeyLayout> candidates = candidateLayouts();
    std::vector<TextConversion> results;
    for (const KeyLayout& s : candidates) {
        if (!canTypeText(s, text))
            continue;
        // The keys depend on the source alone, so they are built once and rendered for each
        // target.
        std::vector<TypedKey> keys = LayoutConverter::keys(text, s);
        for (const KeyLayout& t : candidates) {
            if (t.id() == s.id())
                continue;
            std::string converted = LayoutConverter::render(keys, t);
            if (sameText(converted, text))
                continue;
            // The first pair of layouts to produce a text keeps it.
            if (std::any_of(results.begin(), results.end(),
                    [&](const TextConversion& r) { return sameText(r.text, converted); }))
                continue;
            results.push_back({std::move(converted), s, t});
        }
    }
    // Moves conversions within the auto-correction pair to the front; the stable form keeps
    // candidate order inside both groups.
    std::stable_partition(results.begin(), results.end(),
        [&](const TextConversion& r) { return inPair(pair, r.source) && inPair(pair, r.target); });
    return results;
}

} // namespace lexora
