/*
 * Remembers where a suspected wrong-layout stretch begins and which layout it should become, and
 * plans the fix later from the buffer as it then stands. The start is a position in the whole
 * typed sequence, so it stays right while the buffer drops old keys from its front. After open,
 * callers can test isErased, ask plan for the current replacement and pass that to preview.
 */
#include "core/layout/LayoutWarning.h"

#include "base/Text.h"
#include "base/TextScan.h"

#include <algorithm>

namespace lexora {

LayoutWarning::LayoutWarning(int start_, KeyLayout target_)
    : start(start_)
    , target(std::move(target_))
{
}

std::optional<LayoutWarning> LayoutWarning::open(
    const TypedBuffer& buffer, const LayoutFixer& fixer, bool fixShortWords)
{
    std::optional<ConversionPlan> automatic = fixer.autoPlan(buffer, fixShortWords);
    if (!automatic)
        return std::nullopt;
    // Takes the earlier of the two starts, so the warning covers the smart tail too.
    size_t first = automatic->range.lowerBound;
    if (auto tail = fixer.manualPlan(buffer, ManualScope::smartTail, automatic->target))
        first = std::min(first, tail->range.lowerBound);
    // With 10 keys dropped, local index 4 is stored as 14; once 12 are dropped, plan finds it at
    // 2.
    return LayoutWarning(static_cast<int>(first) + buffer.droppedCount, automatic->target);
}

bool LayoutWarning::isErased(const TypedBuffer& buffer) const
{
    return static_cast<int64_t>(start) >= static_cast<int64_t>(buffer.keys.size()) + buffer.droppedCount;
}

std::optional<ConversionPlan> LayoutWarning::plan(const TypedBuffer& buffer, const LayoutFixer& fixer) const
{
    // If the start itself has been dropped, the plan begins at the oldest key still held.
    int64_t local = std::max<int64_t>(static_cast<int64_t>(start) - buffer.droppedCount, 0);
    if (local >= static_cast<int64_t>(buffer.keys.size()))
        return std::nullopt;
    KeyRange range{static_cast<size_t>(local), buffer.keys.size()};
    std::span<const TypedKey> typed = buffer.keysIn(range);
    std::vector<TypedKey> replacement = fixer.convertKeys(typed, target);
    // A different key count already means a change and keeps the loop within both vectors.
    bool same = replacement.size() == typed.size();
    for (size_t i = 0; same && i < typed.size(); ++i)
        same = sameText(typed[i].text, replacement[i].text);
    if (same)
        return std::nullopt;
    return ConversionPlan{
        range, std::vector<TypedKey>(typed.begin(), typed.end()), std::move(replacement), target};
}

namespace {

std::vector<std::string> splitWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string current;
    base::forEachCharacter(text, [&](std::string_view c) {
        if (base::isWhitespace(c)) {
            if (!current.empty())
                words.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before reuse.
            current.clear();
        } else {
            current += c;
        }
    });
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

std::string joinWords(const std::vector<std::string>& words)
{
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += words[i];
    }
    return out;
}

} // namespace

LayoutWarning::Preview LayoutWarning::preview(const ConversionPlan& plan)
{
    // Splitting and joining reduces each run of whitespace to one space.
    std::vector<std::string> from = splitWords(plan.originalText());
    std::vector<std::string> to = splitWords(plan.replacementText());
    int letterWords = 0;
    for (const std::string& word : from) {
        bool letter = false;
        base::forEachCharacter(word, [&](std::string_view c) {
            letter = base::isLetter(c);
            return !letter;
        });
        if (letter)
            ++letterWords;
    }
    // Only words with a letter count towards the limit, but a word preview shows the others too.
    if (letterWords > maxPreviewWords)
        return Preview::count(letterWords);
    return Preview::words(joinWords(from), joinWords(to));
}

} // namespace lexora
