#include "core/transform/Markdown.h"

#include "base/Regex.h"
#include "base/Strings.h"
#include "base/Text.h"
#include "base/TextTrim.h"

#include <array>
#include <optional>
#include <vector>

namespace lexora::Markdown {
namespace {

struct Token {
    enum class Kind { text, code, link };
    Kind kind;
    std::string text; // text, code content, or link text
    std::string url;  // link only
};

struct Emphasis {
    base::Regex pattern;
    std::string_view opening;
    std::string_view closing;
};

// Applied in this order; later rules see the output of earlier ones.
const std::array<Emphasis, 6>& emphasis()
{
    static const std::array<Emphasis, 6> rules = {{
        {base::Regex(R"(\*\*\*(.+?)\*\*\*)"), "<b><i>", "</i></b>"},
        {base::Regex(R"(\*\*(.+?)\*\*)"), "<b>", "</b>"},
        {base::Regex(R"(__(.+?)__)"), "<b>", "</b>"},
        {base::Regex(R"(~~(.+?)~~)"), "<s>", "</s>"},
        {base::Regex(R"((?<![\w*])\*(?!\s)(.+?)(?<!\s)\*(?![\w*]))"), "<i>", "</i>"},
        {base::Regex(R"((?<![\w_])_(?!\s)(.+?)(?<!\s)_(?![\w_]))"), "<i>", "</i>"},
    }};
    return rules;
}

constexpr std::array<std::string_view, 4> kBulletPrefixes = {"- ", "* ", "• ", "+ "};
constexpr std::array<std::string_view, 4> kSafeSchemes = {"http", "https", "mailto", "tel"};

std::vector<std::string_view> lines(std::string_view text, std::string& storage)
{
    storage = base::replacingAll(text, "\r\n", "\n");
    return base::split(storage, "\n");
}

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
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
    auto characters = base::graphemes(line);
    size_t numbers = 0;
    size_t offset = 0;
    while (numbers < characters.size() && base::isNumber(characters[numbers])) {
        offset += characters[numbers].size();
        ++numbers;
    }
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
    return first ? letter : letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// An RFC 3986 reference: no spaces, controls or characters URIs never hold; "%" only before two
// hex digits. Characters beyond ASCII are taken (they are percent-encoded when the link is used).
bool parsesAsURL(std::string_view url)
{
    for (size_t i = 0; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c == 0x7F || std::string_view("<>\"{}|\\^`").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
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

std::vector<Token> tokens(std::string_view line)
{
    auto characters = base::graphemes(line);
    std::vector<Token> out;
    std::string pending;
    auto flush = [&] {
        if (!pending.empty())
            out.push_back({Token::Kind::text, std::move(pending), {}});
        pending.clear();
    };
    auto join = [&](size_t from, size_t to) {
        std::string text;
        for (size_t i = from; i < to; ++i)
            text += characters[i];
        return text;
    };
    auto findFrom = [&](size_t from, std::string_view what) -> std::optional<size_t> {
        for (size_t i = from; i < characters.size(); ++i)
            if (characters[i] == what)
                return i;
        return std::nullopt;
    };

    size_t i = 0;
    while (i < characters.size()) {
        std::string_view c = characters[i];
        if (c == "`") {
            if (auto close = findFrom(i + 1, "`")) {
                flush();
                out.push_back({Token::Kind::code, join(i + 1, *close), {}});
                i = *close + 1;
                continue;
            }
        } else if (c == "[") {
            auto closeBracket = findFrom(i + 1, "]");
            if (closeBracket && *closeBracket + 1 < characters.size() && characters[*closeBracket + 1] == "(") {
                size_t open = *closeBracket + 1;
                auto closeParen = findFrom(open + 1, ")");
                if (closeParen) {
                    std::string url = join(open + 1, *closeParen);
                    if (url.find(' ') == std::string::npos) {
                        flush();
                        out.push_back({Token::Kind::link, join(i + 1, *closeBracket), std::move(url)});
                        i = *closeParen + 1;
                        continue;
                    }
                }
            }
        }
        pending += c;
        ++i;
    }
    flush();
    return out;
}

std::string applyEmphasis(std::string text)
{
    for (const auto& rule : emphasis()) {
        std::string replacement(rule.opening);
        replacement += "$1";
        replacement += rule.closing;
        text = rule.pattern.replaceAll(text, replacement);
    }
    return text;
}

std::string removeEmphasis(std::string text)
{
    for (const auto& rule : emphasis())
        text = rule.pattern.replaceAll(text, "$1");
    return text;
}

std::string inlineHTML(std::string_view line)
{
    std::string out;
    for (const Token& token : tokens(line)) {
        switch (token.kind) {
        case Token::Kind::text:
            out += applyEmphasis(escaped(token.text));
            break;
        case Token::Kind::code:
            out += "<code>" + escaped(token.text) + "</code>";
            break;
        case Token::Kind::link:
            if (isSafeLink(token.url))
                out += "<a href=\"" + escaped(token.url) + "\">" + applyEmphasis(escaped(token.text)) + "</a>";
            else
                out += applyEmphasis(escaped(token.text));
            break;
        }
    }
    return out;
}

std::string inlinePlain(std::string_view line)
{
    std::string out;
    for (const Token& token : tokens(line)) {
        if (token.kind == Token::Kind::code)
            out += token.text;
        else
            out += removeEmphasis(token.text);
    }
    return out;
}

} // namespace

std::string html(std::string_view text)
{
    enum class ListKind { bullet, numbered };
    std::vector<std::string> blocks;
    std::vector<std::string_view> paragraph;
    std::optional<ListKind> list;
    std::vector<std::string_view> items;

    auto closeParagraph = [&] {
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
        if (list != kind) {
            closeList();
            list = kind;
        }
        items.push_back(item);
    };

    std::string storage;
    for (std::string_view raw : lines(text, storage)) {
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
            addItem(ListKind::numbered, *numbered);
        } else {
            closeList();
            paragraph.push_back(line);
        }
    }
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
        out.append(spaces, ' ');
        std::string_view line = base::trimmedSpaces(raw);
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
