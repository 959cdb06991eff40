/*
 * Tables of Markdown texts go through html, displayHTML or plain, and the whole result string is
 * compared with the expected one, so a stray space or line break fails a case just as a wrong tag
 * does. html builds block elements around the inline ones, displayHTML leaves block markers as
 * typed and formats what stands inside the lines, and plain gives text without tags. No state
 * passes between cases, and a failing case prints its source and lets the rest run.
 */
#include "core/transform/Markdown.h"

#include <gtest/gtest.h>

#include <string>

namespace Markdown = lexora::Markdown;

namespace {

struct MarkdownCase {
    std::string markdown;
    std::string expected;
};

} // namespace

// Blocks are joined by a line break with none after the last. A heading needs one to six # and
// then a space, otherwise the line stays a paragraph. Bullets of different kinds share one list
// and an indented item joins it flat, but a change from bullets to numbers starts a new list.
TEST(Markdown, Blocks)
{
    const MarkdownCase cases[] = {
        {"", ""},
        {"# Title\nText", "<h1>Title</h1>\n<p>Text</p>"},
        {"###### Six", "<h6>Six</h6>"},
        {"####### x", "<p>####### x</p>"},
        {"#Title", "<p>#Title</p>"},
        {"#", "<p>#</p>"},
        {"line one\nline two\n\nnext", "<p>line one<br>line two</p>\n<p>next</p>"},
        {"  indented  \n\t\n", "<p>indented</p>"},
        {"- a\n* b\n+ c", "<ul><li>a</li><li>b</li><li>c</li></ul>"},
        {"• a\n  - b", "<ul><li>a</li><li>b</li></ul>"},
        {"1. a\n2) b", "<ol><li>a</li><li>b</li></ol>"},
        {"- a\n1. b", "<ul><li>a</li></ul>\n<ol><li>b</li></ol>"},
        {"- a\ntext", "<ul><li>a</li></ul>\n<p>text</p>"},
        {"text\n- a", "<p>text</p>\n<ul><li>a</li></ul>"},
        {"1234. x", "<p>1234. x</p>"},
        {"١. arabic digit", "<ol><li>arabic digit</li></ol>"},
        {"1.x", "<p>1.x</p>"},
        {"a\r\nb\r\n\r\n- c", "<p>a<br>b</p>\n<ul><li>c</li></ul>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Markdown::html(c.markdown), c.expected) << c.markdown;
}

// Code spans shield their content from emphasis, and a single quote is not escaped. A refused
// address, such as one without a scheme, leaves just the label, while an address with a space is
// no link at all and stays as typed. In a_(b)) the first closing parenthesis pairs with the inner
// opening one, so the second ends the link.
TEST(Markdown, InlineHTML)
{
    const MarkdownCase cases[] = {
        {"a < b & \"c\" 'd'", "<p>a &lt; b &amp; &quot;c&quot; 'd'</p>"},
        {"***x***", "<p><b><i>x</i></b></p>"}, {"**x**", "<p><b>x</b></p>"}, {"__x__", "<p><b>x</b></p>"},
        {"~~x~~", "<p><s>x</s></p>"}, {"*x* and _y_", "<p><i>x</i> and <i>y</i></p>"},
        {"a*b*c", "<p>a*b*c</p>"}, {"snake_case_name", "<p>snake_case_name</p>"},
        {"*2 * 3 * 4*", "<p><i>2 * 3 * 4</i></p>"}, {"2 * 3 * 4", "<p>2 * 3 * 4</p>"},
        {"`<b>`", "<p><code>&lt;b&gt;</code></p>"}, {"a ` b", "<p>a ` b</p>"}, {"``", "<p><code></code></p>"},
        {"`**x**` **y**", "<p><code>**x**</code> <b>y</b></p>"},
        {"*a `b` c*", "<p>*a <code>b</code> c*</p>"}, // markers around a code span are not paired
        {"[call](tel:100)", "<p><a href=\"tel:100\">call</a></p>"},
        {"[m](mailto:?subject=a&body=b)", "<p><a href=\"mailto:?subject=a&amp;body=b\">m</a></p>"},
        {"[p](HTTPS:page)", "<p><a href=\"HTTPS:page\">p</a></p>"},
        {"[**b**](https://x.org)", "<p><a href=\"https://x.org\"><b>b</b></a></p>"},
        {"[p](javascript:void)", "<p>p</p>"}, {"[p](page.html)", "<p>p</p>"},
        {"[p](https://a.org/%zz)", "<p>p</p>"}, // does not parse as a URL
        {"[a b](x y)", "<p>[a b](x y)</p>"},
        {"[a](https://x.org/a_(b))", "<p><a href=\"https://x.org/a_(b)\">a</a></p>"}, // balanced
        {"[a](https://x.org/(b)", "<p><a href=\"https://x.org/(b\">a</a></p>"}, // unbalanced: the first ")"
        {"[a](https://x.org/(b) c)", "<p><a href=\"https://x.org/(b\">a</a> c)</p>"},
        {"([a](tel:1))", "<p>(<a href=\"tel:1\">a</a>)</p>"}, {"[a] (b)", "<p>[a] (b)</p>"},
        {"[[a](tel:1)", "<p><a href=\"tel:1\">[a</a></p>"}, // the first "[" opens the link
    };
    for (const auto& c : cases)
        EXPECT_EQ(Markdown::html(c.markdown), c.expected) << c.markdown;
}

TEST(Markdown, DisplayKeepsBlocksAsTyped)
{
    const MarkdownCase cases[] = {
        {"# Title", "# Title"},
        {"- one\n- **two**", "- one\n- <b>two</b>"},
        {"> quoted *word*", "&gt; quoted <i>word</i>"},
        {"1. first", "1. first"},
        {"  two  spaces  ", "  two  spaces  "},
        {"a\r\n\r\nb", "a\n\nb"},
        {"**open", "**open"}, // a marker still streaming in shows as typed
        {"`x` [l](https://x.org) [j](javascript:alert(1))",
            "<code>x</code> <a href=\"https://x.org\">l</a> j"},
        {"<script>", "&lt;script&gt;"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Markdown::displayHTML(c.markdown), c.expected) << c.markdown;
}

// Spans that cross are split so the tags nest. In the first case <i> is still open when <b> must
// close: both close, then <i> opens again for " c". In the last case nothing is left after the
// split, so no empty <s> follows. Four asterisks are read as three plus one, which gives the
// second <i>.
TEST(Markdown, CrossingEmphasisStillNests)
{
    const MarkdownCase cases[] = {
        {"**a _b** c_", "<p><b>a <i>b</i></b><i> c</i></p>"},
        {"~~a **b~~ c**", "<p><s>a <b>b</b></s><b> c</b></p>"},
        {"****x****", "<p><b><i><i>x</i></i></b></p>"},
        {"__a ~~b__~~", "<p><b>a <s>b</s></b></p>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Markdown::html(c.markdown), c.expected) << c.markdown;
}

// Leading spaces stay but tabs after them go, so "  \t x" becomes "  x". Bullets turn into •,
// numbers stay, and a link leaves its label whether or not its address is accepted.
TEST(Markdown, Plain)
{
    const MarkdownCase cases[] = {
        {"", ""},
        {"  - **bold** [call](tel:100)", "  • bold call"},
        {"## Title", "Title"},
        {"1. item", "1. item"},
        {"`code`", "code"},
        {"* a\n+ b", "• a\n• b"},
        {"a\n\n   \nb", "a\n\n   \nb"},
        {"\t- tab", "• tab"},
        {"  \t x", "  x"},
        {"[p](javascript:void) ~~gone~~ _it_", "p gone it"},
        {"a\r\nb", "a\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Markdown::plain(c.markdown), c.expected) << c.markdown;
}
