/*
 * Rewrites a text by one chosen transform and counts its characters, words and lines. apply
 * switches on the transform and hands the text to a base case-mapping call or to a helper here,
 * while rawValue, title, icon and applies read one table row through info. Sorting and repeat
 * removal work on views into the caller's text, and joined copies those views into the returned
 * string, so the input needs to live only until apply returns. Apart from one compiled pattern,
 * nothing is kept between calls.
 */
#include "core/transform/TextTransform.h"

#include "base/Collation.h"
#include "base/RawValue.h"
#include "base/Regex.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <algorithm>
#include <set>
#include <vector>

namespace lexora {
namespace {

constexpr const char* kLocale = "ru_RU";

struct TransformInfo {
    std::string_view raw;
    std::string_view title;
    std::string_view icon;
    bool needsLineFeed;
};

// In the order of the enumeration.
constexpr std::array<TransformInfo, 13> kTransforms = {{
    {"uppercase", "ВЕРХНИЙ РЕГИСТР", "textformat", false},
    {"lowercase", "нижний регистр", "textformat", false},
    {"titleCase", "Заглавные Буквы Слов", "textformat", false},
    {"sentenceCase", "Как в предложении", "textformat", false},
    {"collapseSpaces", "Убрать лишние пробелы", "space", false},
    {"joinLines", "Убрать переносы строк", "text.justify", true},
    {"sortAscending", "Сортировать строки А→Я", "arrow.up.arrow.down", true},
    {"sortDescending", "Сортировать строки Я→А", "arrow.up.arrow.down", true},
    {"uniqueLines", "Убрать повторы строк", "line.3.horizontal.decrease", true},
    {"wrapGuillemets", "Обернуть в «ёлочки»", "quote.opening", false},
    {"wrapQuotes", "Обернуть в \"кавычки\"", "quote.opening", false},
    {"wrapParens", "Обернуть в (скобки)", "parentheses", false},
    {"wrapBrackets", "Обернуть в [скобки]", "parentheses", false},
}};

// The enumerator's value is the row number, with no bounds check: titleCase has value 2 and reads
// the third row. A new enumerator therefore needs its row at the same position.
const TransformInfo& info(TextTransform transform)
{
    return kTransforms[static_cast<size_t>(transform)];
}

template <class Parts>
std::string joined(const Parts& parts, std::string_view separator)
{
    std::string out;
    // A flag, not a test for an empty result, decides on the separator, so a leading empty part
    // keeps its own: "" and "a" joined by "\n" give "\na".
    bool first = true;
    for (const auto& part : parts) {
        if (!first)
            out += separator;
        first = false;
        out += part;
    }
    return out;
}

// Expects text already in lower case, since it only ever raises letters. The flag stays set across
// digits, spaces and quotes until a letter uses it up, so "e.g. this" becomes "E.G. This".
std::string sentenceCase(std::string_view text)
{
    std::string out;
    bool capitalizeNext = true;
    for (std::string_view character : base::graphemes(text)) {
        if (capitalizeNext && base::isLetter(character)) {
            out += base::uppercased(character);
            capitalizeNext = false;
        } else {
            out += character;
        }
        // A "\r\n" pair is one character, and no line feed.
        if (character == "." || character == "!" || character == "?" || character == "\n")
            capitalizeNext = true;
    }
    return out;
}

bool isCollapsibleSpace(std::string_view character)
{
    // A no-break space counts too, so it comes out as an ordinary space.
    return character == " " || character == "\t" || character == "\u00A0";
}

// Cuts each line into pieces at runs of spaces and rejoins them with one space, then limits the
// line feeds: "a  b \n\n\n\n c" becomes the lines "a b", three empty ones and "c", and ends as "a
// b\n\nc".
std::string collapseSpaces(std::string_view text)
{
    // Starts with one empty line because endLine writes to lines.back().
    std::vector<std::string> lines(1);
    std::vector<std::string> pieces;
    std::string piece;
    auto endLine = [&] {
        if (!piece.empty())
            pieces.push_back(std::move(piece));
        // A moved-from string has an unspecified value, so it is cleared before the next piece is
        // built in it.
        piece.clear();
        lines.back() = joined(pieces, " ");
        pieces.clear();
    };
    for (std::string_view character : base::graphemes(text)) {
        if (character == "\n") {
            endLine();
            lines.emplace_back();
        } else if (isCollapsibleSpace(character)) {
            // Only the first space of a run finds a piece to store; the rest add nothing, which is
            // what collapses the run.
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += character;
        }
    }
    // The last line has no line feed after it to end it.
    endLine();
    static const base::Regex manyLineFeeds("\n{3,}");
    // Lines of nothing but spaces are already empty here, so they count towards a run of line
    // feeds.
    std::string result = manyLineFeeds.replaceAll(joined(lines, "\n"), "\n\n");
    return std::string(base::trimmed(result));
}

std::string_view trimmedSpacesAndTabs(std::string_view text)
{
    size_t start = text.find_first_not_of(" \t");
    // Without this return, substr would throw for a blank text. Past it, the search for the last
    // character must succeed.
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::string joinLines(std::string_view text)
{
    // Drops the "\r" of each "\r\n" first, because "\r\n\r\n" does not contain the "\n\n" that
    // separates paragraphs. A lone "\r" stays.
    std::string unified;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        unified += text[i];
    }
    std::vector<std::string> paragraphs;
    for (std::string_view paragraph : base::split(unified, "\n\n")) {
        std::vector<std::string_view> pieces;
        // Three line feeds in a row leave the next paragraph starting with "\n"; skipping the
        // empty piece keeps a space from appearing in front of it.
        for (std::string_view piece : base::split(paragraph, "\n"))
            if (!piece.empty())
                pieces.push_back(trimmedSpacesAndTabs(piece));
        paragraphs.push_back(joined(pieces, " "));
    }
    return joined(paragraphs, "\n\n");
}

// The returned views point into `text`, which must outlive them. The sort is stable, so lines that
// compare equal, such as those differing only in case, keep their order.
std::vector<std::string_view> sortedLines(std::string_view text)
{
    auto lines = base::split(text, "\n");
    std::stable_sort(lines.begin(), lines.end(), [](std::string_view a, std::string_view b) {
        return base::localizedCompareIgnoringCase(a, b, kLocale) < 0;
    });
    return lines;
}

std::string uniqueLines(std::string_view text)
{
    std::set<std::string> seen; // canonically equivalent lines are the same line
    // Holds the lines as typed; the normalised form serves only for comparison. The first of
    // several equal lines stays in place, and a second empty line goes like any other repeat.
    std::vector<std::string_view> kept;
    for (std::string_view line : base::split(text, "\n"))
        if (seen.insert(base::nfc(line)).second)
            kept.push_back(line);
    return joined(kept, "\n");
}

std::string wrapped(std::string_view open, std::string_view text, std::string_view close)
{
    std::string out(open);
    out += text;
    out += close;
    return out;
}

} // namespace

std::string_view rawValue(TextTransform transform)
{
    return info(transform).raw;
}

std::optional<TextTransform> textTransformFromRawValue(std::string_view raw)
{
    return base::caseWithRawValue(kAllTextTransforms, raw);
}

std::string_view title(TextTransform transform)
{
    return info(transform).title;
}

std::string_view icon(TextTransform transform)
{
    return info(transform).icon;
}

bool applies(TextTransform transform, std::string_view text)
{
    // Looks for the byte, so a "\r\n" break is enough.
    if (info(transform).needsLineFeed)
        return text.find('\n') != std::string_view::npos;
    return !text.empty();
}

std::string apply(TextTransform transform, std::string_view text)
{
    switch (transform) {
    case TextTransform::uppercase:
        return base::uppercased(text, kLocale);
    case TextTransform::lowercase:
        return base::lowercased(text, kLocale);
    case TextTransform::titleCase:
        return base::capitalized(text, kLocale);
    case TextTransform::sentenceCase:
        // Lowercasing first removes capitals inside sentences: "Hello WORLD. ok" becomes "Hello
        // world. Ok".
        return sentenceCase(base::lowercased(text, kLocale));
    case TextTransform::collapseSpaces:
        return collapseSpaces(text);
    case TextTransform::joinLines:
        return joinLines(text);
    case TextTransform::sortAscending:
        return joined(sortedLines(text), "\n");
    case TextTransform::sortDescending: {
        auto lines = sortedLines(text);
        // Reversing the finished sort also reverses lines that compare equal, so they end up
        // opposite to their input order.
        std::reverse(lines.begin(), lines.end());
        return joined(lines, "\n");
    }
    case TextTransform::uniqueLines:
        return uniqueLines(text);
    case TextTransform::wrapGuillemets:
        return wrapped("«", text, "»");
    case TextTransform::wrapQuotes:
        return wrapped("\"", text, "\"");
    case TextTransform::wrapParens:
        return wrapped("(", text, ")");
    case TextTransform::wrapBrackets:
        return wrapped("[", text, "]");
    }
    return std::string(text);
}

TextStats::TextStats(std::string_view text)
{
    for (std::string_view character : base::graphemes(text)) {
        ++characters;
        if (!base::isWhitespace(character))
            ++charactersNoSpaces;
    }
    words = static_cast<int64_t>(base::wordRanges(text).size());
    // Counts bytes, so a "\r\n" adds a line although it is one character above. A final line feed
    // opens one more line: "a b\n" has 4 characters, 2 without spaces, and 2 lines.
    lines = text.empty() ? 0 : static_cast<int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::string TextStats::summary() const
{
    return "Слов: " + std::to_string(words) + " · Символов: " + std::to_string(characters) + " (без пробелов " +
           std::to_string(charactersNoSpaces) + ") · Строк: " + std::to_string(lines);
}

} // namespace lexora
