/*
 * Keeps recent keystrokes with the number of characters each occupies on screen, so that typed
 * words can be found, measured and replaced. The append methods add at the back, backspace undoes
 * one deletion there, and the range methods split the keys at whitespace. A key's text and its
 * screenLength may disagree, above all around dead keys, so what concerns the screen goes by
 * screenLength. Trimming at the front shifts indices; droppedCount records by how much.
 */
#include "core/layout/TypedBuffer.h"

#include "base/Text.h"
#include "base/TextScan.h"

#include <algorithm>
#include <set>

namespace lexora {

TypedBuffer::TypedBuffer(int maxLength_)
    : maxLength(maxLength_)
{
}

bool TypedBuffer::endsWithWhitespace() const { return !keys.empty() && keys.back().isWhitespace(); }

std::string TypedBuffer::text() const { return text(KeyRange{0, keys.size()}); }

std::string TypedBuffer::text(KeyRange range) const
{
    std::string out;
    for (size_t i = range.lowerBound; i < range.upperBound; ++i)
        out += keys[i].text;
    return out;
}

std::span<const TypedKey> TypedBuffer::keysIn(KeyRange range) const
{
    return std::span<const TypedKey>(keys).subspan(range.lowerBound, range.size());
}

std::vector<KeyRange> TypedBuffer::wordRanges() const
{
    // open holds the start of the current word. Keys "a", "b", " ", "c" give {0,2} and {3,4}; runs
    // of whitespace give no empty ranges, and a key with empty text counts as part of a word.
    std::vector<KeyRange> ranges;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t open = kNone;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].isWhitespace()) {
            if (open != kNone)
                ranges.push_back({open, i});
            open = kNone;
        } else if (open == kNone) {
            open = i;
        }
    }
    if (open != kNone)
        ranges.push_back({open, keys.size()});
    return ranges;
}

// Scans back over trailing whitespace, then over the word: for "ab" and two spaces end goes from 4
// to 2 and start to 0. A buffer that is empty or all whitespace has no last word.
std::optional<KeyRange> TypedBuffer::lastWordRange() const
{
    size_t end = keys.size();
    while (end > 0 && keys[end - 1].isWhitespace())
        --end;
    if (end == 0)
        return std::nullopt;
    size_t start = end;
    while (start > 0 && !keys[start - 1].isWhitespace())
        --start;
    return KeyRange{start, end};
}

std::optional<std::string> TypedBuffer::layoutID(KeyRange range) const
{
    const std::string* found = nullptr;
    for (size_t i = range.lowerBound; i < range.upperBound; ++i) {
        const TypedKey& key = keys[i];
        if (!key.stroke)
            continue;
        if (!found)
            found = &key.layoutID;
        else if (*found != key.layoutID)
            return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    return *found;
}

void TypedBuffer::append(TypedKey key)
{
    keys.push_back(std::move(key));
    if (static_cast<int64_t>(keys.size()) <= maxLength)
        return;
    // Trim whole stretches up to a whitespace key, never a part of a word.
    size_t excess = keys.size() - static_cast<size_t>(std::max(maxLength, 0));
    // Stays at the full size when no whitespace is found, so a single word longer than maxLength
    // empties the buffer.
    size_t dropped = keys.size();
    // Starting at excess - 1 makes sure that enough keys go. With maxLength 5 and the six keys of
    // "ab cde", excess is 1, the space is found at index 2, and three keys are dropped, leaving
    // "cde".
    for (size_t i = excess - 1; i < keys.size(); ++i) {
        if (keys[i].isWhitespace()) {
            dropped = i + 1;
            break;
        }
    }
    keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(dropped));
    droppedCount += static_cast<int>(dropped);
}

namespace {

bool isSpaceOrTab(char32_t c) { return c == U'\t' || base::isSpaceSeparatorScalar(c); }

} // namespace

// Splits the composed text between two keys, so that the buffer still has one key per stroke.
void TypedBuffer::appendDeadKeyPair(KeyStroke dead, std::optional<KeyStroke> next, bool isSpace,
    std::string_view composed, const std::string& layoutID)
{
    std::vector<std::string_view> chars = base::graphemes(composed);
    if (isSpace) {
        size_t first = 0;
        size_t last = chars.size();
        auto trimmable = [](std::string_view c) {
            std::optional<char32_t> cp = base::singleScalar(c);
            return cp && isSpaceOrTab(*cp);
        };
        while (first < last && trimmable(chars[first]))
            ++first;
        while (last > first && trimmable(chars[last - 1]))
            --last;
        std::string trimmedText;
        for (size_t i = first; i < last; ++i)
            trimmedText += chars[i];
        int trimmedLength = static_cast<int>(last - first);
        // The second key keeps " " as its text, so it still separates words, but it has length 1
        // only if trimming removed something. Composed "´" gives lengths 1 and 0; "´ " gives 1 and
        // 1.
        bool leftSpace = last - first < chars.size();
        append(TypedKey(dead, std::move(trimmedText), layoutID, trimmedLength));
        append(TypedKey(next, " ", layoutID, leftSpace ? 1 : 0));
        return;
    }
    // The strokes did not combine: the last character belongs to the second key and the rest to
    // the dead one, so "´x" becomes "´" and "x".
    if (chars.size() >= 2) {
        std::string head;
        for (size_t i = 0; i + 1 < chars.size(); ++i)
            head += chars[i];
        append(TypedKey(dead, std::move(head), layoutID, static_cast<int>(chars.size() - 1)));
        append(TypedKey(next, std::string(chars.back()), layoutID, 1));
        return;
    }
    // A single composed character such as "é" belongs to the second key, leaving the dead key with
    // no text and length 0.
    append(TypedKey(dead, "", layoutID, 0));
    append(TypedKey(next, std::string(composed), layoutID, static_cast<int>(chars.size())));
}

// Pops keys until one that shows on screen has gone, since a key of length 0 has nothing there to
// delete.
void TypedBuffer::backspace()
{
    while (!keys.empty()) {
        int length = keys.back().screenLength;
        keys.pop_back();
        if (length != 0)
            break;
    }
    // The dead key behind a removed "é" must go too, or it would linger as a stroke with no
    // character. A whitespace key of length 0 stays, because it still separates words.
    while (!keys.empty() && keys.back().screenLength == 0 && !keys.back().isWhitespace())
        keys.pop_back();
}

std::optional<std::vector<TypedKey>> TypedBuffer::keysProducing(std::string_view text) const
{
    std::vector<std::string_view> wanted = base::graphemes(text);
    if (wanted.empty())
        return std::nullopt;
    std::vector<std::string_view> screen;
    // owner[i] is the index of the key that put screen[i] there, which leads from a match on
    // characters back to keys.
    std::vector<size_t> owner;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (keys[k].screenLength < 1)
            continue;
        for (std::string_view c : base::graphemes(keys[k].text)) {
            screen.push_back(c);
            owner.push_back(k);
        }
    }
    // Also keeps the unsigned subtraction below from wrapping.
    if (screen.size() < wanted.size())
        return std::nullopt;
    // Tries the latest position first, so the most recent occurrence wins: with 5 characters on
    // screen and 2 wanted, start runs 3, 2, 1, 0.
    for (size_t start = screen.size() - wanted.size() + 1; start-- > 0;) {
        size_t end = start + wanted.size(); // one past the match
        // A match may not begin or end inside a key with several characters, since the returned
        // keys would then produce more than the wanted text.
        if (start > 0 && owner[start - 1] == owner[start])
            continue;
        if (end < screen.size() && owner[end] == owner[end - 1])
            continue;
        bool match = true;
        for (size_t i = 0; i < wanted.size() && match; ++i)
            match = sameText(screen[start + i], wanted[i]);
        if (!match)
            continue;
        size_t first = owner[start];
        size_t last = owner[end - 1];
        // Takes in the invisible dead keys before the match, so that "é" comes back with both of
        // its strokes.
        while (first > 0 && keys[first - 1].screenLength == 0 && !keys[first - 1].isWhitespace())
            --first;
        return std::vector<TypedKey>(keys.begin() + static_cast<std::ptrdiff_t>(first),
            keys.begin() + static_cast<std::ptrdiff_t>(last + 1));
    }
    return std::nullopt;
}

std::string TypedBuffer::screenText(size_t from) const
{
    std::string out;
    for (size_t i = from; i < keys.size(); ++i)
        if (keys[i].screenLength > 0)
            out += keys[i].text;
    return out;
}

int TypedBuffer::screenLength(size_t from) const
{
    int total = 0;
    for (size_t i = from; i < keys.size(); ++i)
        total += keys[i].screenLength;
    return total;
}

// Sets each length to the character count of the text, so a space that had length 0 after an
// accent counts as 1 from here on.
void TypedBuffer::markTyped(size_t from)
{
    for (size_t i = from; i < keys.size(); ++i)
        keys[i].screenLength = static_cast<int>(base::graphemeCount(keys[i].text));
}

void TypedBuffer::replace(KeyRange range, std::span<const TypedKey> with)
{
    auto first = keys.begin() + static_cast<std::ptrdiff_t>(range.lowerBound);
    auto last = keys.begin() + static_cast<std::ptrdiff_t>(range.upperBound);
    // Copied first because the span may point into this buffer's own keys, as one from keysIn
    // does, and erase would invalidate it.
    std::vector<TypedKey> copy(with.begin(), with.end());
    first = keys.erase(first, last);
    keys.insert(first, std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
}

// Absolute positions taken before a reset lose their meaning, as droppedCount starts again from 0.
void TypedBuffer::reset()
{
    keys.clear();
    droppedCount = 0;
}

namespace {

// Characters as the screen shows them, trailing whitespace dropped.
std::vector<std::string> screenCharacters(std::string_view text)
{
    std::vector<std::string> chars;
    // A no-break space becomes a plain one because canonical equivalence, which sameText goes by,
    // keeps the two apart.
    base::forEachCharacter(
        text, [&](std::string_view c) { chars.emplace_back(c == "\u00A0" ? std::string_view(" ") : c); });
    while (!chars.empty() && base::isWhitespace(chars.back()))
        chars.pop_back();
    return chars;
}

// Whether `have` ends with the first `count` characters of `want`.
bool endsWithStart(const std::vector<std::string>& have, const std::vector<std::string>& want, size_t count)
{
    if (have.size() < count)
        return false;
    const size_t offset = have.size() - count;
    for (size_t i = 0; i < count; ++i)
        if (!sameText(have[offset + i], want[i]))
            return false;
    return true;
}

} // namespace

bool TypedBuffer::screenMatches(std::string_view before, std::string_view expected)
{
    const std::vector<std::string> want = screenCharacters(expected);
    // An expected text that is empty or all whitespace matches anything. "say hello " matches
    // "hello" but not "hell".
    return want.empty() || endsWithStart(screenCharacters(before), want, want.size());
}

} // namespace lexora
