#include "core/transform/MarkdownEmphasis.h"

#include "base/Regex.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

using lexora::MarkdownEmphasis;

namespace {

// The emphasis rules as regular expressions, each replacing every match in the output of the one
// before: the reference the scanner must agree with.
std::string byRegularExpressions(std::string text, bool html)
{
    struct Rule {
        const char* pattern;
        const char* opening;
        const char* closing;
    };
    static const std::array<Rule, 6> rules = {{
        {R"(\*\*\*(.+?)\*\*\*)", "<b><i>", "</i></b>"},
        {R"(\*\*(.+?)\*\*)", "<b>", "</b>"},
        {R"(__(.+?)__)", "<b>", "</b>"},
        {R"(~~(.+?)~~)", "<s>", "</s>"},
        {R"((?<![\w*])\*(?!\s)(.+?)(?<!\s)\*(?![\w*]))", "<i>", "</i>"},
        {R"((?<![\w_])_(?!\s)(.+?)(?<!\s)_(?![\w_]))", "<i>", "</i>"},
    }};
    for (const Rule& rule : rules) {
        std::string replacement = html ? std::string(rule.opening) + "$1" + rule.closing : "$1";
        text = base::Regex(rule.pattern).replaceAll(text, replacement);
    }
    return text;
}

// Whether every element closes in the order it opened.
bool nests(std::string_view html)
{
    std::vector<std::string_view> open;
    for (size_t at = html.find('<'); at != html.npos; at = html.find('<', at + 1)) {
        size_t end = html.find('>', at);
        std::string_view tag = html.substr(at + 1, end - at - 1);
        if (!tag.starts_with('/')) {
            open.push_back(tag);
        } else if (open.empty() || open.back() != tag.substr(1)) {
            return false;
        } else {
            open.pop_back();
        }
    }
    return open.empty();
}

// Each character of the text with the number of <b>, <i> and <s> elements open around it, counting
// tags by name whether or not they nest: "a<b>c</b>" gives "a000 c100".
std::string formatting(std::string_view html)
{
    std::string out;
    int open[3] = {0, 0, 0};
    for (size_t at = 0; at < html.size(); ++at) {
        if (html[at] == '<') {
            size_t end = html.find('>', at);
            std::string_view tag = html.substr(at + 1, end - at - 1);
            int step = tag.starts_with('/') ? -1 : 1;
            open[std::string_view("bis").find(tag.back())] += step;
            at = end;
            continue;
        }
        out += ' ';
        out += html[at];
        for (int count : open)
            out += std::to_string(count);
    }
    return out;
}

// Short texts of markers, word characters, spaces and line breaks of several kinds.
std::vector<std::string> markerTexts()
{
    const std::array<std::string, 14> pieces
        = {"*", "*", "**", "_", "__", "~", "~~", "a", "1", " ", "\r", "\u00A0", "\u0301", "&amp;"};
    std::mt19937 random(20261214);
    std::vector<std::string> texts;
    for (int n = 0; n < 4000; ++n) {
        std::string text;
        size_t length = 1 + random() % 10;
        for (size_t k = 0; k < length; ++k)
            text += pieces[random() % pieces.size()];
        texts.push_back(text);
    }
    return texts;
}

} // namespace

TEST(MarkdownEmphasis, RemovesTheMarkersAsTheRegularExpressionsDo)
{
    for (const std::string& text : markerTexts())
        ASSERT_EQ(MarkdownEmphasis().plain(text), byRegularExpressions(text, false)) << text;
}

TEST(MarkdownEmphasis, HTMLNestsAndFormatsEachCharacterAsTheRegularExpressionsDo)
{
    for (const std::string& text : markerTexts()) {
        std::string expected = byRegularExpressions(text, true);
        std::string html = MarkdownEmphasis().html(text);
        ASSERT_TRUE(nests(html)) << text << " → " << html;
        // Where spans cross, the tags move so that they nest; every character keeps its emphasis.
        ASSERT_EQ(formatting(html), formatting(expected)) << text << " → " << html << " / " << expected;
    }
}

TEST(MarkdownEmphasis, WorkGrowsLinearlyWithTheText)
{
    const char* units[] = {" *a", " _a", "**a", "__a", "~~a", "***a", "*a *", "a_ _", " *a* *b"};
    for (const char* unit : units) {
        std::string text;
        while (text.size() < 48 * 1024)
            text += unit;
        MarkdownEmphasis emphasis;
        emphasis.html(text);
        // Six rules, each looking at a position at most twice.
        EXPECT_LE(emphasis.steps(), 12 * text.size()) << unit;
    }
}
