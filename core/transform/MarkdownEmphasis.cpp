#include "core/transform/MarkdownEmphasis.h"

#include "base/TextScan.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lexora {

namespace {

enum class Tag : uint8_t { none, b, i, s };

// A character of the text (its code point), or an element boundary an earlier rule put there
// (a value past the last code point: span << 3 | opening << 2 | tag). Four bytes a unit keep a
// long answer's buffers small. To later rules a boundary reads like the "<" or ">" of a written
// tag: neither a word character, nor space, nor a marker.
using Unit = uint32_t;
constexpr Unit kFirstBoundary = 0x110000;

Unit boundary(Tag tag, bool opening, uint32_t span)
{
    return kFirstBoundary + (span << 3 | (opening ? 4u : 0u) | static_cast<uint32_t>(tag));
}

bool isCharacter(Unit unit) { return unit < kFirstBoundary; }

Tag tagOf(Unit unit) { return static_cast<Tag>((unit - kFirstBoundary) & 3); }

bool opensElement(Unit unit) { return ((unit - kFirstBoundary) & 4) != 0; }

uint32_t spanOf(Unit unit) { return (unit - kFirstBoundary) >> 3; }

using Units = std::vector<Unit>;

struct Rule {
    std::u32string_view marker;
    // A flanked marker has no word character or second marker outside it and no space inside it,
    // so "2 * 3 * 4" and snake_case_names stay as written.
    bool flanked;
    Tag outer;
    Tag inner; // none, or a second element directly inside the first
};

// Applied in this order; later rules see the output of earlier ones.
constexpr std::array<Rule, 6> kRules = {{
    {U"***", false, Tag::b, Tag::i},
    {U"**", false, Tag::b, Tag::none},
    {U"__", false, Tag::b, Tag::none},
    {U"~~", false, Tag::s, Tag::none},
    {U"*", true, Tag::i, Tag::none},
    {U"_", true, Tag::i, Tag::none},
}};

// An emphasised span never crosses these, as "." of a regular expression never matches them.
bool isLineBreak(Unit c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool is(Unit unit, char32_t character) { return unit == character; }

bool isWord(Unit unit) { return isCharacter(unit) && base::isWordScalar(unit); }

bool isSpace(Unit unit) { return isCharacter(unit) && base::isWhitespaceScalar(unit); }

bool markerAt(const Rule& rule, const Units& units, size_t at)
{
    if (at + rule.marker.size() > units.size())
        return false;
    for (size_t k = 0; k < rule.marker.size(); ++k)
        if (!is(units[at + k], rule.marker[k]))
            return false;
    return true;
}

bool touchesOutside(const Rule& rule, Unit neighbour)
{
    return isWord(neighbour) || is(neighbour, rule.marker[0]);
}

bool opensAt(const Rule& rule, const Units& units, size_t at)
{
    if (!markerAt(rule, units, at))
        return false;
    if (!rule.flanked)
        return true;
    if (at > 0 && touchesOutside(rule, units[at - 1]))
        return false;
    return at + 1 < units.size() && !isSpace(units[at + 1]);
}

// `at` is past the opening marker and at least one character.
bool closesAt(const Rule& rule, const Units& units, size_t at)
{
    if (!markerAt(rule, units, at))
        return false;
    if (!rule.flanked)
        return true;
    if (isSpace(units[at - 1]))
        return false;
    return at + 1 == units.size() || !touchesOutside(rule, units[at + 1]);
}

Units decode(std::string_view text)
{
    Units units;
    units.reserve(text.size());
    for (size_t offset = 0; offset < text.size();)
        units.push_back(base::decodeUtf8(text, offset));
    return units;
}

// Indexed by Tag.
constexpr std::array<std::string_view, 4> kOpeningTags = {"", "<b>", "<i>", "<s>"};
constexpr std::array<std::string_view, 4> kClosingTags = {"", "</b>", "</i>", "</s>"};

std::string_view openingTag(Tag tag) { return kOpeningTags[static_cast<size_t>(tag)]; }

std::string_view closingTag(Tag tag) { return kClosingTags[static_cast<size_t>(tag)]; }

// Writes the elements so that they nest: an element still open inside one that closes is closed
// with it and opened again before the next character. Elements are opened only when a character
// follows, so none is written empty.
std::string write(const Units& units)
{
    struct Open {
        Tag tag;
        uint32_t span;
        bool written;
    };
    std::vector<Open> open; // at most one per rule: the spans of one rule never overlap
    std::string out;
    out.reserve(units.size() + units.size() / 4);
    for (Unit unit : units) {
        if (isCharacter(unit)) {
            for (Open& element : open) {
                if (!element.written)
                    out += openingTag(element.tag);
                element.written = true;
            }
            base::appendUtf8(out, unit);
        } else if (opensElement(unit)) {
            open.push_back({tagOf(unit), spanOf(unit), false});
        } else {
            size_t closing = open.size() - 1;
            while (open[closing].span != spanOf(unit))
                --closing;
            for (size_t k = open.size(); k-- > closing;)
                if (open[k].written)
                    out += closingTag(open[k].tag);
            for (size_t k = closing + 1; k < open.size(); ++k)
                open[k].written = false;
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(closing));
        }
    }
    return out;
}

void append(Units& out, const Units& in, size_t from, size_t to)
{
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(from),
        in.begin() + static_cast<std::ptrdiff_t>(to));
}

// One rule over the whole text, matching as the rule's regular expression would: the leftmost
// opening marker with the nearest closing marker after it. When an opening marker finds no closing
// one before the line's end, no later opening marker of that line can, so the scan goes on after
// the line break: each position is looked at no more than twice.
void applyRule(const Rule& rule, const Units& in, Units& out, bool keepTags, uint32_t& spans, size_t& steps)
{
    out.clear();
    const size_t length = rule.marker.size();
    size_t copied = 0;
    size_t at = 0;
    while (at < in.size()) {
        ++steps;
        if (!opensAt(rule, in, at)) {
            ++at;
            continue;
        }
        size_t close = at + length;
        bool found = false;
        for (; close < in.size() && !isLineBreak(in[close]); ++close) {
            ++steps;
            if (close > at + length && closesAt(rule, in, close)) {
                found = true;
                break;
            }
        }
        if (!found) {
            at = close + 1;
            continue;
        }
        append(out, in, copied, at);
        uint32_t outer = spans++;
        uint32_t inner = spans++;
        if (keepTags) {
            out.push_back(boundary(rule.outer, true, outer));
            if (rule.inner != Tag::none)
                out.push_back(boundary(rule.inner, true, inner));
        }
        append(out, in, at + length, close);
        if (keepTags) {
            if (rule.inner != Tag::none)
                out.push_back(boundary(rule.inner, false, inner));
            out.push_back(boundary(rule.outer, false, outer));
        }
        at = copied = close + length;
    }
    append(out, in, copied, in.size());
}

std::string emphasise(std::string_view text, bool keepTags, size_t& steps)
{
    // Two buffers in turn: a long answer is not copied into a fresh one for every rule.
    Units units = decode(text);
    Units next;
    next.reserve(units.size() + 16);
    uint32_t spans = 0;
    for (const Rule& rule : kRules) {
        applyRule(rule, units, next, keepTags, spans, steps);
        units.swap(next);
    }
    return write(units);
}

} // namespace

std::string MarkdownEmphasis::html(std::string_view text) { return emphasise(text, true, steps_); }

std::string MarkdownEmphasis::plain(std::string_view text) { return emphasise(text, false, steps_); }

} // namespace lexora
