/*
 * Turns a buffer of typed keys into a plan that names a key range, its original keys, their
 * replacement and the target layout. autoPlan lets the detector decide about the word just
 * finished, while manualPlan converts on request within a given scope. Both collect words with
 * their evaluations in text order and hand them to plan, which builds the replacement. Nothing is
 * applied here: an empty result means there is nothing to change.
 */
#include "core/layout/LayoutFixer.h"

#include "base/Text.h"
#include "core/layout/LayoutConverter.h"

#include <algorithm>

namespace lexora {

namespace {

std::string joinedKeyTexts(std::span<const TypedKey> keys)
{
    std::string out;
    for (const TypedKey& key : keys)
        out += key.text;
    return out;
}

// Compares key by key, so equal joined text that is divided into keys differently counts as
// different.
bool sameTexts(std::span<const TypedKey> a, std::span<const TypedKey> b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameText(a[i].text, b[i].text))
            return false;
    return true;
}

size_t letterKeyCount(std::span<const TypedKey> keys)
{
    size_t count = 0;
    for (const TypedKey& key : keys)
        if (!key.text.empty() && base::isLetter(key.text))
            ++count;
    return count;
}

// Layouts are matched by id alone, as in the other lookups here.
bool contains(std::span<const KeyLayout> list, const KeyLayout& layout)
{
    return std::any_of(list.begin(), list.end(), [&](const KeyLayout& l) { return l.id() == layout.id(); });
}

} // namespace

std::string ConversionPlan::originalText() const { return joinedKeyTexts(original); }
std::string ConversionPlan::replacementText() const { return joinedKeyTexts(replacement); }

LayoutFixer::LayoutFixer(
    LayoutDetector detector_, std::vector<KeyLayout> layouts_, std::vector<KeyLayout> pair_)
    : detector(std::move(detector_))
    , layouts(std::move(layouts_))
    , pair(std::move(pair_))
{
}

// Searches the full list first and then the pair, so a pair layout missing from the list is still
// found. An unknown id gives the same empty result as no id.
std::optional<KeyLayout> LayoutFixer::layout(const std::optional<std::string>& id) const
{
    if (!id)
        return std::nullopt;
    for (const KeyLayout& l : layouts)
        if (l.id() == *id)
            return l;
    for (const KeyLayout& l : pair)
        if (l.id() == *id)
            return l;
    return std::nullopt;
}

// Finds the layout to switch to, from the most to the least specific choice: the other half of the
// pair, a pair layout of another script, then any different layout in the list.
std::optional<KeyLayout> LayoutFixer::partner(const std::optional<KeyLayout>& given) const
{
    // With nothing known about the typed layout, the last of the pair is the default.
    if (!given) {
        if (pair.empty())
            return std::nullopt;
        return pair.back();
    }
    if (pair.size() == 2) {
        if (pair[0].id() == given->id())
            return pair[1];
        if (pair[1].id() == given->id())
            return pair[0];
    }
    // Reached when the given layout is not in a pair of two. A different script is preferred
    // within the pair, but the full list is searched without regard to script.
    LayoutScript script = given->script();
    for (const KeyLayout& l : pair)
        if (l.script() != script && l.id() != given->id())
            return l;
    for (const KeyLayout& l : layouts)
        if (l.id() != given->id())
            return l;
    return std::nullopt;
}

std::optional<KeyLayout> LayoutFixer::next(const KeyLayout& after) const
{
    if (layouts.size() >= 2) {
        // Steps through the list in a circle: with three layouts, index 2 leads to (2 + 1) % 3 =
        // 0. A layout not in the list falls through to partner.
        for (size_t i = 0; i < layouts.size(); ++i)
            if (layouts[i].id() == after.id())
                return layouts[(i + 1) % layouts.size()];
    }
    return partner(after);
}

// Renders every key, edge punctuation included, without the variants the detector weighs. The
// manual scopes use this text even where the detector would have preferred another.
LayoutEvaluation LayoutFixer::convert(std::span<const TypedKey> keys, const KeyLayout& to) const
{
    return detector.evaluate(LayoutConverter::render(keys, to), to);
}

// Whitespace keys are copied untouched. Each run between them is rendered and split into keys
// again, so that the new keys carry strokes of the target layout.
std::vector<TypedKey> LayoutFixer::convertKeys(std::span<const TypedKey> keys, const KeyLayout& to) const
{
    std::vector<TypedKey> out;
    out.reserve(keys.size());
    size_t runStart = 0;
    // Skips empty runs, such as those between two spaces or before a leading one.
    auto flush = [&](size_t end) {
        if (end > runStart) {
            std::string text = LayoutConverter::render(keys.subspan(runStart, end - runStart), to);
            std::vector<TypedKey> converted = LayoutConverter::keys(text, to);
            out.insert(out.end(), std::make_move_iterator(converted.begin()),
                std::make_move_iterator(converted.end()));
        }
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].isWhitespace()) {
            flush(i);
            out.push_back(keys[i]);
            runStart = i + 1;
        }
    }
    // A last word with no whitespace after it is still pending here and would be lost without this
    // call.
    flush(keys.size());
    return out;
}

// The words must be in ascending order and must not overlap, since one cursor walks through the
// buffer from the first to the last.
std::optional<ConversionPlan> LayoutFixer::plan(
    const TypedBuffer& buffer, const WordList& words, const KeyLayout& target) const
{
    if (words.empty())
        return std::nullopt;
    size_t start = words.front().first.lowerBound;
    size_t end = words.back().first.upperBound;
    std::vector<TypedKey> replacement;
    size_t cursor = start;
    for (const auto& [range, evaluation] : words) {
        // Copies the keys between two listed words unchanged, including any words that were left
        // out. For words at 0 to 2 and 3 to 8, with the upper ends excluded, this is key 2.
        for (size_t i = cursor; i < range.lowerBound; ++i)
            replacement.push_back(buffer.keys[i]);
        std::vector<TypedKey> converted = LayoutConverter::keys(evaluation.text, target);
        replacement.insert(replacement.end(), std::make_move_iterator(converted.begin()),
            std::make_move_iterator(converted.end()));
        cursor = range.upperBound;
    }
    std::span<const TypedKey> typed = buffer.keysIn({start, end});
    // A conversion that leaves every key's text as it was yields no plan.
    if (sameTexts(typed, replacement))
        return std::nullopt;
    return ConversionPlan{
        {start, end}, std::vector<TypedKey>(typed.begin(), typed.end()), std::move(replacement), target};
}

std::optional<ConversionPlan> LayoutFixer::autoPlan(const TypedBuffer& buffer, bool fixShortWords) const
{
    // Acts only once whitespace has ended the last word, and only when the pair gives exactly one
    // alternative.
    if (buffer.isEmpty() || !buffer.endsWithWhitespace() || pair.size() != 2)
        return std::nullopt;
    std::vector<KeyRange> words = buffer.wordRanges();
    if (words.empty())
        return std::nullopt;
    const KeyRange w = words.back();
    std::span<const TypedKey> keys = buffer.keysIn(w);
    std::optional<std::string> t = buffer.layoutID(w);
    std::optional<KeyLayout> typed = layout(t);
    // A word typed in a known layout outside the pair is left alone; one of unknown layout goes on
    // to the detector.
    if (typed && !contains(pair, *typed))
        return std::nullopt;
    LayoutDecision decision = detector.decide(keys, typed, pair);
    switch (decision.verdict) {
    case LayoutDecision::Verdict::keep:
        return std::nullopt;
    case LayoutDecision::Verdict::convert: {
        if (!decision.target)
            return std::nullopt;
        KeyLayout target = decision.target->layout;
        WordList list{{w, *decision.target}};
        if (fixShortWords) {
            const size_t n = words.size();
            // Nearest first: positions n−2 down to max(n−4, 0).
            for (size_t back = 2; back <= 4 && back <= n; ++back) {
                const KeyRange v = words[n - back];
                std::span<const TypedKey> vKeys = buffer.keysIn(v);
                // A word with this many letters is no short word, so the walk ends. Each check
                // here stops it rather than skipping, so the converted words form an unbroken run
                // up to the last one.
                if (static_cast<int>(letterKeyCount(vKeys)) >= detector.minLength)
                    break;
                // Compares optional ids, so words of unknown layout can follow a last word whose
                // layout is unknown too.
                if (buffer.layoutID(v) != t)
                    break;
                auto conversion = detector.shortWordConversion(vKeys, typed, target);
                if (!conversion)
                    break;
                // The walk goes backwards, so inserting at the front keeps the text order that
                // plan relies on.
                list.insert(list.begin(), {v, std::move(*conversion)});
            }
        }
        return plan(buffer, list, target);
    }
    // A word too short to judge follows the word before it: if that one was typed in the other
    // layout of the pair, this layout becomes the target.
    case LayoutDecision::Verdict::tooShort: {
        if (!fixShortWords || words.size() < 2)
            return std::nullopt;
        std::optional<std::string> p = buffer.layoutID(words[words.size() - 2]);
        if (!p || (t && *t == *p))
            return std::nullopt;
        std::optional<KeyLayout> target;
        for (const KeyLayout& l : pair) {
            if (l.id() == *p) {
                target = l;
                break;
            }
        }
        if (!target)
            return std::nullopt;
        auto conversion = detector.shortWordConversion(keys, typed, *target);
        if (!conversion)
            return std::nullopt;
        return plan(buffer, {{w, std::move(*conversion)}}, *target);
    }
    }
    return std::nullopt;
}

std::optional<ConversionPlan> LayoutFixer::manualPlan(
    const TypedBuffer& buffer, ManualScope scope, const std::optional<KeyLayout>& target) const
{
    std::vector<KeyRange> words = buffer.wordRanges();
    if (words.empty())
        return std::nullopt;
    const KeyRange w = words.back();
    std::optional<KeyLayout> typed = layout(buffer.layoutID(w));
    // A requested target takes precedence; otherwise the layout of the last word determines its
    // partner.
    std::optional<KeyLayout> destination = target ? target : partner(typed);
    if (!destination)
        return std::nullopt;
    const KeyLayout& d = *destination;
    auto evaluation = [&](KeyRange range) { return convert(buffer.keysIn(range), d); };

    switch (scope) {
    case ManualScope::lastWord:
        return plan(buffer, {{w, evaluation(w)}}, d);
    case ManualScope::smartTail: {
        WordList list{{w, evaluation(w)}};
        // Works on a copy, so the looser settings for walking back do not affect the detector used
        // by autoPlan.
        LayoutDetector bold = detector;
        bold.sensitivity = SwitcherSensitivity::bold;
        bold.minLength = 1;
        const KeyLayout candidates[] = {d};
        // The test decrements i before the body runs, so the walk starts at the word before the
        // last: with three words it visits 1 and 0, with one word none.
        for (size_t i = words.size() - 1; i-- > 0;) {
            const KeyRange r = words[i];
            std::optional<KeyLayout> rLayout = layout(buffer.layoutID(r));
            // A word already typed in the target layout marks where the wrong layout began, so the
            // tail ends there.
            if (rLayout && rLayout->id() == d.id())
                break;
            std::span<const TypedKey> rKeys = buffer.keysIn(r);
            LayoutDecision decision = bold.decide(rKeys, rLayout, candidates);
            if (decision.verdict == LayoutDecision::Verdict::keep)
                break;
            if (decision.verdict == LayoutDecision::Verdict::tooShort
                && !bold.shortWordConversion(rKeys, rLayout, d))
                break;
            // The detector only decides whether the word joins the tail; the text comes from the
            // full rendering, as for the last word.
            list.insert(list.begin(), {r, evaluation(r)});
        }
        return plan(buffer, list, d);
    }
    case ManualScope::allRecent: {
        WordList list;
        for (const KeyRange& r : words) {
            std::optional<std::string> x = buffer.layoutID(r);
            // Takes words of unknown layout and those that share the last word's layout. If that
            // layout is unknown, every word not already in the target layout is taken.
            bool take = !x || (*x != d.id() && (!typed || *x == typed->id()));
            if (take)
                list.emplace_back(r, evaluation(r));
        }
        return plan(buffer, list, d);
    }
    }
    return std::nullopt;
}

} // namespace lexora
