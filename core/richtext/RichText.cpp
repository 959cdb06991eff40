/*
 * Turns UTF-16 text and its attribute runs into Markdown, line by line. `markdown` first derives
 * the heading threshold, the run offsets and an output budget from the whole text, then walks it
 * with lineRange and treats each line as a list item, a heading or ordinary text. inlineMarkdown
 * cuts a line into pieces of equal style, and render puts the marks around each piece. The result
 * is dropped when it outgrows the budget or when no formatting was met on the way.
 */
#include "core/richtext/RichText.h"

#include "base/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <vector>

namespace lexora::RichText {
namespace {

constexpr double kDefaultFontSize = 12.0;
constexpr double kHeadingScale = 1.25;
constexpr size_t kMaxHeadingLength = 120;
// Markdown repeats a list's indent and a link's address on every line they cover; past this
// multiple of the text and its addresses a document is kept as plain text.
constexpr size_t kMaxGrowth = 16;

// The attributes that show inside a line. Font size and lists are left out, so neighbouring runs
// that differ only in those become one piece with one pair of marks.
struct Style {
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    std::optional<std::string> link;

    bool operator==(const Style&) const = default;
};

Style styleOf(const AttributedText::Attributes& attributes)
{
    return {attributes.bold, attributes.italic, attributes.strike, attributes.monospace, attributes.link};
}

bool isHorizontalSpace(char16_t unit) { return unit == u'\t' || u_charType(unit) == U_SPACE_SEPARATOR; }

// Wider than the terminators of lineRange: vertical tab and form feed are cut from the end of a
// line but do not end one themselves.
bool isNewline(char16_t unit)
{
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

std::u16string_view trimmedHorizontal(std::u16string_view text)
{
    while (!text.empty() && isHorizontalSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isHorizontalSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The line holding `position`: its start and its length with the terminator.
std::pair<size_t, size_t> lineRange(std::u16string_view text, size_t position)
{
    auto isTerminator = [](char16_t unit) {
        return unit == u'\n' || unit == u'\r' || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
    };
    size_t start = position;
    while (start > 0 && !isTerminator(text[start - 1]))
        --start;
    // A CR LF pair is one terminator: a position on its LF belongs to the line before.
    if (start > 0 && start == position && text[start - 1] == u'\r' && start < text.size()
        && text[start] == u'\n')
        return lineRange(text, start - 1);
    size_t end = position;
    while (end < text.size() && !isTerminator(text[end]))
        ++end;
    // "a\r\nb" from 0 gives {0, 3}: `end` stops at 1 and takes both units, so the next line starts
    // at 3. The last line may have no terminator, and its length is then the text alone.
    if (end < text.size()) {
        if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            end += 2;
        else
            end += 1;
    }
    return {start, end - start};
}

struct Inline {
    std::u16string text;
    bool marked = false;
};

// How many UTF-16 units the Markdown of `text` may take: a multiple of the text and of its
// addresses, each address counted once however many runs it spans.
size_t markdownRoom(const AttributedText& text)
{
    size_t own = text.text.size();
    const std::optional<std::string>* previous = nullptr;
    for (const auto& run : text.runs) {
        const auto& link = run.attributes.link;
        // Only neighbouring runs are compared, so an address that returns after other text counts
        // again, just as it is written again.
        if (link && (!previous || *previous != link))
            own += link->size();
        previous = &link;
    }
    // 10 units of text with one address of 20 bytes give 16 * 30 = 480.
    return kMaxGrowth * own;
}

// Sets `marked` when it adds marks and never clears it, so the pieces of a line can share one
// flag.
std::u16string render(std::u16string_view text, const Style& style, bool& marked)
{
    if (!style.bold && !style.italic && !style.strike && !style.code && !style.link)
        return std::u16string(text);
    std::u16string_view core = trimmedHorizontal(text);
    // Marks around blanks alone would show up as literal characters, so such a piece stays plain
    // and does not count as formatting.
    if (core.empty())
        return std::u16string(text);
    marked = true;
    // Markdown does not read "** hi **" as bold, so outer spaces go outside the marks: " hi "
    // becomes " **hi** ".
    size_t leading = 0;
    while (leading < text.size() && text[leading] == u' ')
        ++leading;
    size_t trailing = 0;
    while (trailing < text.size() - leading && text[text.size() - 1 - trailing] == u' ')
        ++trailing;
    std::u16string wrapped(core);
    // The order sets the nesting. Code must be innermost, since marks inside backticks are shown
    // literally, and the link encloses all the rest: bold code with a link gives
    // [**`x`**](address).
    if (style.code)
        wrapped = u"`" + wrapped + u"`";
    if (style.italic)
        wrapped = u"*" + wrapped + u"*";
    if (style.bold)
        wrapped = u"**" + wrapped + u"**";
    if (style.strike)
        wrapped = u"~~" + wrapped + u"~~";
    if (style.link)
        wrapped = u"[" + wrapped + u"](" + base::toUtf16(*style.link) + u")";
    return std::u16string(leading, u' ') + wrapped + std::u16string(trailing, u' ');
}

// Where each run starts, so that a line finds its runs without walking from the beginning.
std::vector<size_t> runStarts(const AttributedText& text)
{
    std::vector<size_t> starts;
    starts.reserve(text.runs.size());
    size_t offset = 0;
    for (const auto& run : text.runs) {
        starts.push_back(offset);
        offset += run.length;
    }
    return starts;
}

// The index of the run holding `position` (runs.size() past the last).
size_t runAt(const std::vector<size_t>& starts, const AttributedText& text, size_t position)
{
    // The run before the first start beyond `position` is the last one that starts at or before
    // it. Lengths 2, 0, 3 start at 0, 2, 2: position 2 gives index 2, and position 5 moves on to
    // 3, which is runs.size().
    auto it = std::upper_bound(starts.begin(), starts.end(), position);
    size_t index = it == starts.begin() ? 0 : size_t(it - starts.begin()) - 1;
    // Zero-length runs share a start with the run after them.
    while (index < text.runs.size() && starts[index] + text.runs[index].length <= position)
        ++index;
    return index;
}

const AttributedText::Attributes& attributesAt(
    const std::vector<size_t>& starts, const AttributedText& text, size_t position)
{
    static const AttributedText::Attributes none;
    size_t index = runAt(starts, text, position);
    return index < text.runs.size() ? text.runs[index].attributes : none;
}

// Stops once the line outgrows `room`.
Inline inlineMarkdown(const AttributedText& text, const std::vector<size_t>& starts, size_t start,
    size_t length, bool skipBold, size_t room)
{
    std::vector<std::pair<Style, std::u16string>> collected;
    size_t end = start + length;
    // The line may begin in the middle of a run. When it begins past all runs, runStart becomes
    // the end of the covered text and the loop below does not run.
    size_t first = runAt(starts, text, start);
    size_t runStart = first < starts.size() ? starts[first]
                                            : (starts.empty() ? 0 : starts.back() + text.runs.back().length);
    for (size_t index = first; index < text.runs.size() && runStart < end; ++index) {
        const auto& run = text.runs[index];
        size_t runEnd = runStart + run.length;
        size_t from = std::max(runStart, start);
        size_t to = std::min(runEnd, end);
        // Advanced before the `continue`, so that a skipped empty run still leaves runStart right
        // for the next one.
        runStart = runEnd;
        if (from >= to)
            continue;
        Style style = styleOf(run.attributes);
        // Cleared before the comparison below, so that bold and regular parts of a heading merge
        // into one piece.
        if (skipBold)
            style.bold = false;
        std::u16string_view piece = std::u16string_view(text.text).substr(from, to - from);
        if (!collected.empty() && collected.back().first == style)
            collected.back().second.append(piece);
        else
            collected.emplace_back(std::move(style), std::u16string(piece));
    }
    // Text past the last run has no attributes.
    if (!text.runs.empty())
        runStart = std::max(runStart, starts.back() + text.runs.back().length);
    // Where the runs stop covering this line. With runs over 6 units of a 10-unit text and a line
    // from 4 to 10, `covered` is 6 and the units from 6 to 10 are added as plain text.
    size_t covered = std::max(start, std::min(runStart, end));
    if (covered < end) {
        std::u16string_view rest = std::u16string_view(text.text).substr(covered, end - covered);
        if (!collected.empty() && collected.back().first == Style{})
            collected.back().second.append(rest);
        else
            collected.emplace_back(Style{}, std::u16string(rest));
    }
    Inline result;
    for (const auto& [style, piece] : collected) {
        result.text += render(piece, style, result.marked);
        // Checked after each piece, so a line cut short here is already longer than `room`;
        // `markdown` then returns none, and a cut line never reaches the caller.
        if (result.text.size() > room)
            break;
    }
    return result;
}

// A tab, the marker text and a tab at the very start of the line.
std::optional<size_t> listMarkerLength(std::u16string_view line)
{
    if (line.empty() || line.front() != u'\t')
        return std::nullopt;
    // "\t1.\tMilk" has its closing tab at 3 and gives 4, the offset of "Milk".
    size_t closing = line.find(u'\t', 1);
    if (closing == std::u16string_view::npos)
        return std::nullopt;
    return closing + 1;
}

} // namespace

double dominantFontSize(const AttributedText& text)
{
    // Sizes in the order first met, so that the first of equal totals wins.
    std::vector<std::pair<double, size_t>> totals;
    for (const auto& run : text.runs) {
        if (!run.attributes.fontSize)
            continue;
        double size = *run.attributes.fontSize;
        // Sizes are compared exactly, and runs that name no size have no say. 100 units at 12 and
        // 20 units at 18 give 12.
        auto it = std::find_if(
            totals.begin(), totals.end(), [&](const auto& entry) { return entry.first == size; });
        if (it == totals.end())
            totals.emplace_back(size, run.length);
        else
            it->second += run.length;
    }
    if (totals.empty())
        return kDefaultFontSize;
    auto best = totals.front();
    for (const auto& entry : totals)
        if (entry.second > best.second)
            best = entry;
    return best.first;
}

// Dots and brackets are trimmed from both ends before the dot is added, so "3." and "3)" both give
// "3.". A marker with a character that has no numeric value, such as "a)", or with nothing left,
// gives "1.".
std::string orderedMarker(std::u16string_view marker)
{
    auto isTrimmed = [](char16_t unit) { return unit == u'.' || unit == u')'; };
    while (!marker.empty() && isTrimmed(marker.front()))
        marker.remove_prefix(1);
    while (!marker.empty() && isTrimmed(marker.back()))
        marker.remove_suffix(1);
    if (marker.empty())
        return "1.";
    for (size_t i = 0; i < marker.size();) {
        UChar32 c = 0;
        // Advances `i` itself, by two units for a surrogate pair, so numerals beyond the 16-bit
        // range are tested whole.
        U16_NEXT(marker.data(), i, marker.size(), c);
        if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            return "1.";
    }
    return base::fromUtf16(marker) + ".";
}

std::optional<std::string> markdown(const AttributedText& attributed)
{
    std::u16string_view text = attributed.text;
    if (text.empty())
        return std::nullopt;
    // A body of 12 puts the threshold at 15: a line at 15 is a heading, one at 14 is not.
    double threshold = dominantFontSize(attributed) * kHeadingScale;
    const std::vector<size_t> starts = runStarts(attributed);
    const size_t room = markdownRoom(attributed);
    size_t produced = 0;
    std::vector<std::u16string> lines;
    bool hasFormatting = false;
    size_t position = 0;
    while (position < text.size()) {
        auto [lineStart, fullLength] = lineRange(text, position);
        size_t start = lineStart;
        size_t length = fullLength;
        // A blank line ends up with length 0 and is still stored, as an empty entry, so the
        // spacing between paragraphs is kept.
        while (
            length >= 1 && !U16_IS_SURROGATE(text[start + length - 1]) && isNewline(text[start + length - 1]))
            --length;

        std::u16string line;
        if (length > 0) {
            // The first unit of the line decides for all of it whether it is a list item or a
            // heading.
            const auto& attributes = attributesAt(starts, attributed, start);
            if (!attributes.lists.empty()) {
                // A list line without a marker, such as a further line of an item, is written
                // without indent or bullet.
                if (auto matched = listMarkerLength(text.substr(start, length))) {
                    // Must be read before `start` moves past the marker.
                    std::u16string_view markerText = trimmedHorizontal(text.substr(start, *matched));
                    start += *matched;
                    length -= *matched;
                    std::string indent;
                    // Two spaces for each level below the first: three nested lists indent by
                    // four. The cap holds here too, whatever the adapter kept.
                    size_t depth = std::min(attributes.lists.size(), AttributedText::kMaxListDepth);
                    for (size_t level = 1; level < depth; ++level)
                        indent += "  ";
                    // The innermost list is the last entry, and it alone decides between a number
                    // and a bullet.
                    std::string marker = attributes.lists.back() ? orderedMarker(markerText) : "-";
                    line = base::toUtf16(indent + marker + " ");
                    hasFormatting = true;
                }
                if (length > 0) {
                    // The subtraction cannot wrap: a line that takes `produced` past `room` has
                    // already ended the function below.
                    Inline body = inlineMarkdown(attributed, starts, start, length, false, room - produced);
                    hasFormatting = hasFormatting || body.marked;
                    line += body.text;
                }
            } else {
                auto size = attributes.fontSize;
                // A long line in large type is taken for a paragraph, so a heading must stay under
                // the length limit.
                bool heading = size && *size >= threshold && length < kMaxHeadingLength;
                Inline body = inlineMarkdown(attributed, starts, start, length, heading, room - produced);
                hasFormatting = hasFormatting || heading || body.marked;
                line = (heading ? u"## " : u"") + body.text;
            }
        }
        // One more for the line break that joins it to the next line.
        produced += line.size() + 1;
        if (produced > room)
            return std::nullopt;
        lines.push_back(std::move(line));
        // Uses the untouched values, since `start` and `length` may have moved past a marker or
        // dropped the terminator. fullLength is at least 1 here, so the loop moves on.
        position = lineStart + fullLength;
    }
    if (!hasFormatting)
        return std::nullopt;
    std::u16string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Breaks go between lines only, so a line break at the very end of the text is not kept.
        if (i > 0)
            joined += u'\n';
        joined += lines[i];
    }
    return base::fromUtf16(joined);
}

} // namespace lexora::RichText
