/*
 * Turns Markdown text into block HTML, inline-only HTML or plain text. Each entry point splits the
 * text into lines, strips whatever block markers it recognises, and hands the rest to one
 * tokenizer that cuts a line into text, code and link tokens; the HTML and plain renderers then
 * write those tokens in their own way. Lines are views into a buffer owned by the entry point, so
 * the buffer has to stay unchanged while they are in use.
 */
#include "core/transform/Markdown.h"

#include "base/Strings.h"
#include "base/Text.h"
#include "base/TextScan.h"
#include "base/TextTrim.h"
#include "core/transform/MarkdownEmphasis.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lexora::Markdown {
namespace {

struct Token {
    enum class Kind { text, code, link };
    Kind kind;
    std::string text; // text, code content, or link text
    std::string url; // link only
};

// The space belongs to each prefix, so "*word*" is not mistaken for a bullet. "• " takes more than
// two bytes, which is why the cut uses the prefix's own size.
constexpr std::array<std::string_view, 4> kBulletPrefixes = {"- ", "* ", "• ", "+ "};
// Kept in lower case because scheme() lowercases what it finds before the comparison.
constexpr std::array<std::string_view, 4> kSafeSchemes = {"http", "https", "mailto", "tel"};

// The returned views point into `storage`, so the caller has to keep it alive and must not pass it
// in again while they are in use.
std::vector<std::string_view> lines(std::string_view text, std::string& storage)
{
    storage = base::replacingAll(text, "\r\n", "\n");
    return base::split(storage, "\n");
}

// Each input character is looked at once, so the "&" of an entity just written is not escaped
// again. The quote is included because the result also goes inside a double-quoted href.
std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

struct Heading {
    int level;
    std::string_view text;
};

// 1 to 6 "#", a space, and something after it.
std::optional<Heading> heading(std::string_view line)
{
    size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#')
        ++hashes;
    // The length is tested before line[hashes] is read, so a line made only of "#" is not read
    // past its end.
    if (hashes < 1 || hashes > 6 || hashes >= line.size() || line[hashes] != ' ')
        return std::nullopt;
    std::string_view text = line.substr(hashes + 1);
    if (text.empty())
        return std::nullopt;
    return Heading{static_cast<int>(hashes), text};
}

std::optional<std::string_view> bulletItem(std::string_view line)
{
    for (std::string_view prefix : kBulletPrefixes)
        if (line.starts_with(prefix))
            return line.substr(prefix.size());
    return std::nullopt;
}

// 1 to 3 number characters (any script), then ". " or ") ".
std::optional<std::string_view> orderedItem(std::string_view line)
{
    size_t numbers = 0;
    // Counted in bytes, apart from `numbers`, because a number character may take several bytes.
    // For "12) tea" both reach 2, the rest is ") tea" and the item is "tea".
    size_t offset = 0;
    // Four characters tell; a long line is not walked whole.
    base::forEachCharacter(line, [&](std::string_view character) {
        // Up to four are counted, so "1234. x" ends with 4 and fails the range test below, while
        // "123. x" ends with 3 and passes.
        if (numbers > 3 || !base::isNumber(character))
            return false;
        offset += character.size();
        ++numbers;
        return true;
    });
    if (numbers < 1 || numbers > 3)
        return std::nullopt;
    std::string_view rest = line.substr(offset);
    if (!rest.starts_with(". ") && !rest.starts_with(") "))
        return std::nullopt;
    return rest.substr(2);
}

bool isSchemeCharacter(char c, bool first)
{
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Only a letter may come first; digits, "+", "-" and "." count from the second character on.
    return first ? letter : letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An RFC 3986 reference: no spaces, controls or characters URIs never hold; "%" only before two
// hex digits. Characters beyond ASCII are taken (they are percent-encoded when the link is used).
bool parsesAsURL(std::string_view url)
{
    for (size_t i = 0; i < url.size(); ++i) {
        // As a signed char, a byte above 0x7F would be negative and be caught by the control test
        // below, refusing all non-ASCII text.
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c == 0x7F
            || std::string_view("<>\"{}|\\^`").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
        // Both digits must exist before they are read: "a%20" passes with i = 1 and size 4, while
        // "a%2" is refused because i + 2 reaches its size of 3.
        if (c == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])))
            return false;
    }
    return true;
}

std::optional<std::string> scheme(std::string_view url)
{
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    // A colon further along an address does not make a scheme: in "docs/a:b" the "/" stops the
    // check.
    for (size_t i = 0; i < colon; ++i)
        if (!isSchemeCharacter(url[i], i == 0))
            return std::nullopt;
    return base::lowercased(url.substr(0, colon));
}

bool isSafeLink(std::string_view url)
{
    if (!parsesAsURL(url))
        return false;
    auto found = scheme(url);
    if (!found)
        return false;
    for (std::string_view safe : kSafeSchemes)
        if (*found == safe)
            return true;
    return false;
}

// Larger than any character index, so a missing space also compares as lying after every closing
// parenthesis.
constexpr size_t kNowhere = SIZE_MAX;

// The first position at or after a given one whose character `accepts` takes. Asked with
// positions that never decrease, so a line is walked once however many unclosed brackets or
// backticks it holds.
class NextPosition {
public:
    NextPosition(const std::vector<std::string_view>& characters, bool (*accepts)(std::string_view))
        : characters_(characters)
        , accepts_(accepts)
    {
    }

    size_t from(size_t at)
    {
        // The last answer is reused while it is not behind `at`. With a match at 7, from(2) walks
        // to 7, from(5) returns 7 without walking, and from(8) walks on from 8. After a walk that
        // found nothing, found_ is the line's size and later calls return at once.
        if (!walked_ || at > found_) {
            walked_ = true;
            found_ = at;
            while (found_ < characters_.size() && !accepts_(characters_[found_]))
                ++found_;
        }
        return found_ < characters_.size() ? found_ : kNowhere;
    }

private:
    // Held by reference: the vector must outlive this object and keep its contents.
    const std::vector<std::string_view>& characters_;
    bool (*accepts_)(std::string_view);
    size_t found_ = 0;
    // Tells a fresh object from one whose answer is 0; without it from(0) would return 0 without
    // testing that character.
    bool walked_ = false;
};

// For each "(", the ")" that balances it, if any.
std::vector<size_t> balancingParentheses(const std::vector<std::string_view>& characters)
{
    std::vector<size_t> balancing(characters.size(), kNowhere);
    // Indices of the "(" still waiting, innermost last. In "(a(b)" the ")" at 4 pairs with the "("
    // at 2, and the one at 0 keeps kNowhere. A ")" with nothing open is skipped.
    std::vector<size_t> open;
    for (size_t i = 0; i < characters.size(); ++i) {
        if (characters[i] == "(") {
            open.push_back(i);
        } else if (characters[i] == ")" && !open.empty()) {
            balancing[open.back()] = i;
            open.pop_back();
        }
    }
    return balancing;
}

// Hands each token of the line to `take` in order, so a line of thousands of code spans never
// builds a list of them.
template <class Take> void tokens(std::string_view line, Take&& take)
{
    // Room for the most characters the line can hold, so a long line is never copied over.
    std::vector<std::string_view> characters;
    characters.reserve(line.size());
    base::forEachCharacter(line, [&](std::string_view character) { characters.push_back(character); });
    NextPosition nextBacktick(characters, [](std::string_view c) { return c == "`"; });
    NextPosition nextBracket(characters, [](std::string_view c) { return c == "]"; });
    NextPosition nextParenthesis(characters, [](std::string_view c) { return c == ")"; });
    // Looks inside the character instead of comparing it whole, so a space joined to a combining
    // mark also counts as a space.
    NextPosition nextSpace(characters, [](std::string_view c) { return c.find(' ') != c.npos; });
    std::vector<size_t> balancing; // found when the first address needs it

    // An address ends at the ")" that balances its "(" ("…/Foo_(bar)"), else at the first ")";
    // either way it holds no space.
    auto addressEnd = [&](size_t open) -> std::optional<size_t> {
        // Empty means not computed yet: an address starts at a "(", so the line has characters and
        // the result cannot be empty.
        if (balancing.empty())
            balancing = balancingParentheses(characters);
        size_t space = nextSpace.from(open + 1);
        // The balanced end is tried first: "(a_(b))" closes at 6, giving "a_(b)", not at 5. In
        // "(a(b) c)" the balanced end at 7 lies past the space at 5, so the first ")" at 4 is
        // taken and the address is "a(b".
        for (size_t close : {balancing[open], nextParenthesis.from(open + 1)})
            if (close != kNowhere && space > close)
                return close;
        return std::nullopt;
    };

    std::string pending;
    auto flush = [&] {
        if (!pending.empty())
            take(Token{Token::Kind::text, std::move(pending), {}});
        // A moved-from string has no guaranteed content, so it is cleared before more text is
        // added.
        pending.clear();
    };
    auto join = [&](size_t from, size_t to) {
        std::string text;
        for (size_t i = from; i < to; ++i)
            text += characters[i];
        return text;
    };

    size_t i = 0;
    while (i < characters.size()) {
        std::string_view c = characters[i];
        if (c == "`") {
            // The next backtick closes the span, so two in a row give an empty code token. With
            // none left, the backtick falls through and is kept as ordinary text.
            if (size_t close = nextBacktick.from(i + 1); close != kNowhere) {
                flush();
                take(Token{Token::Kind::code, join(i + 1, close), {}});
                i = close + 1;
                continue;
            }
        } else if (c == "[") {
            size_t closeBracket = nextBracket.from(i + 1);
            // The "(" must follow the "]" directly. In "[a] [b](u)" the first bracket fails this
            // and stays text, and the scan goes on to find the link at "[b]".
            if (closeBracket != kNowhere && closeBracket + 1 < characters.size()
                && characters[closeBracket + 1] == "(") {
                if (auto close = addressEnd(closeBracket + 1)) {
                    // Text gathered before the link goes out first, which keeps the tokens in line
                    // order.
                    flush();
                    // closeBracket + 2 steps over "](", and join() leaves out its end index, so
                    // neither bracket nor parenthesis reaches the token.
                    take(Token{Token::Kind::link, join(i + 1, closeBracket), join(closeBracket + 2, *close)});
                    i = *close + 1;
                    continue;
                }
            }
        }
        pending += c;
        ++i;
    }
    flush();
}

std::string applyEmphasis(std::string_view text) { return MarkdownEmphasis().html(text); }

std::string removeEmphasis(std::string_view text) { return MarkdownEmphasis().plain(text); }

std::string inlineHTML(std::string_view line)
{
    std::string out;
    tokens(line, [&](const Token& token) {
        switch (token.kind) {
        case Token::Kind::text:
            // Escaping has to come first, or the tags that emphasis adds would be escaped too.
            // Emphasis sees one token at a time, so markers on either side of a code span or link
            // are not paired.
            out += applyEmphasis(escaped(token.text));
            break;
        case Token::Kind::code:
            out += "<code>" + escaped(token.text) + "</code>";
            break;
        case Token::Kind::link:
            // When the address is refused, the link's text is still written and only the address
            // is dropped.
            if (isSafeLink(token.url))
                out += "<a href=\"" + escaped(token.url) + "\">" + applyEmphasis(escaped(token.text))
                    + "</a>";
            else
                out += applyEmphasis(escaped(token.text));
            break;
        }
    });
    return out;
}

// Code content is copied as it is, so its "*" characters survive, while a link leaves its text
// without the address.
std::string inlinePlain(std::string_view line)
{
    std::string out;
    tokens(line, [&](const Token& token) {
        if (token.kind == Token::Kind::code)
            out += token.text;
        else
            out += removeEmphasis(token.text);
    });
    return out;
}

} // namespace

// Collects lines into an open paragraph or an open list and turns each into a block when something
// else begins. At most one of the two is open at a time: addItem() closes the paragraph, and an
// ordinary line closes the list before joining a paragraph. Consecutive ordinary lines share one
// paragraph, separated by <br>.
std::string html(std::string_view text)
{
    enum class ListKind { bullet, numbered };
    std::vector<std::string> blocks;
    std::vector<std::string_view> paragraph;
    std::optional<ListKind> list;
    std::vector<std::string_view> items;

    auto closeParagraph = [&] {
        // With nothing open this does nothing, so callers can close without checking and no empty
        // <p></p> appears.
        if (paragraph.empty())
            return;
        std::string block = "<p>";
        for (size_t i = 0; i < paragraph.size(); ++i) {
            if (i > 0)
                block += "<br>";
            block += inlineHTML(paragraph[i]);
        }
        blocks.push_back(block + "</p>");
        paragraph.clear();
    };
    auto closeList = [&] {
        if (!list)
            return;
        bool bullets = *list == ListKind::bullet;
        std::string block = bullets ? "<ul>" : "<ol>";
        for (std::string_view item : items)
            block += "<li>" + inlineHTML(item) + "</li>";
        blocks.push_back(block + (bullets ? "</ul>" : "</ol>"));
        list.reset();
        items.clear();
    };
    auto addItem = [&](ListKind kind, std::string_view item) {
        closeParagraph();
        // Also true when no list is open, where closeList() does nothing. "- a" followed by "1. b"
        // gives a <ul> and then an <ol>.
        if (list != kind) {
            closeList();
            list = kind;
        }
        items.push_back(item);
    };

    std::string storage;
    for (std::string_view raw : lines(text, storage)) {
        // Indentation is dropped before the markers are matched, so an indented bullet joins the
        // same flat list.
        std::string_view line = base::trimmedSpaces(raw);
        if (line.empty()) {
            closeParagraph();
            closeList();
        } else if (auto title = heading(line)) {
            closeParagraph();
            closeList();
            std::string level = std::to_string(title->level);
            blocks.push_back("<h" + level + ">" + inlineHTML(title->text) + "</h" + level + ">");
        } else if (auto bullet = bulletItem(line)) {
            addItem(ListKind::bullet, *bullet);
        } else if (auto numbered = orderedItem(line)) {
            // The typed number is not carried over: "3. x" opening a list becomes the first item
            // of a plain <ol>.
            addItem(ListKind::numbered, *numbered);
        } else {
            closeList();
            paragraph.push_back(line);
        }
    }
    // Text need not end with a blank line, so the last block may still be open here.
    closeParagraph();
    closeList();

    std::string out;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            out += "\n";
        out += blocks[i];
    }
    return out;
}

// Applies inline markup only: "# " and "- " stay as typed, and each input line gives one output
// line.
std::string displayHTML(std::string_view text)
{
    std::string storage;
    std::string out;
    bool first = true;
    for (std::string_view line : lines(text, storage)) {
        if (!first)
            out += "\n";
        // A flag is used because `out` may still be empty after a blank first line, whose line
        // break would otherwise be lost.
        first = false;
        out += inlineHTML(line);
    }
    return out;
}

std::string plain(std::string_view text)
{
    std::string storage;
    std::string out;
    bool first = true;
    for (std::string_view raw : lines(text, storage)) {
        if (!first)
            out += "\n";
        first = false;
        size_t spaces = 0;
        while (spaces < raw.size() && raw[spaces] == ' ')
            ++spaces;
        // The markers are matched on the trimmed line, so its leading spaces are put back here: "
        // - a" becomes "  • a".
        out.append(spaces, ' ');
        std::string_view line = base::trimmedSpaces(raw);
        // Ordered items have no branch of their own: they fall to the last one, which keeps their
        // numbers as typed.
        if (auto title = heading(line))
            out += inlinePlain(title->text);
        else if (auto bullet = bulletItem(line))
            out += "• " + inlinePlain(*bullet);
        else
            out += inlinePlain(line);
    }
    return out;
}

} // namespace lexora::Markdown
