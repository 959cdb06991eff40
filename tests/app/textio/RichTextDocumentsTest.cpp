/*
 * Checks the way from clipboard documents to Markdown: the HTML and RTF readers turn a document
 * into runs of text with attributes, and those runs are then written as Markdown. One table covers
 * both formats from end to end. The other tests call the readers directly with oversized, deeply
 * nested or mislabelled input and check that depth, skipped data and output stay within bounds.
 */
#include "app/textio/RichTextDocuments.h"

#include "app/textio/HtmlReader.h"
#include "app/textio/RtfReader.h"
#include "core/richtext/RichText.h"

#include <gtest/gtest.h>

using lexora::RichData;

namespace {

// These two helpers fill one format and leave the others absent, so a result can come from that
// format alone.
RichData html(std::string document) { return RichData{std::move(document), std::nullopt, std::nullopt}; }
RichData rtf(std::string document) { return RichData{std::nullopt, std::move(document), std::nullopt}; }

} // namespace

TEST(RichTextDocuments, MarkdownOfClipboardDocuments)
{
    struct {
        const char* name;
        RichData data;
        std::optional<std::string> expected;
    } cases[] = {
        {"plain html", html("<p>just text</p>"), std::nullopt},
        {"inline styles",
            html("<p>a <b>bold</b> <i>it</i> <code>x()</code> <s>gone</s> <a "
                 "href=\"https://e.com\">link</a></p>"),
            "a **bold** *it* `x()` ~~gone~~ [link](https://e.com)"},
        {"a heading drops its bold", html("<h1>Title</h1><p>body text of the document</p>"),
            "## Title\nbody text of the document"},
        {"a larger font size",
            html("<p><span style=\"font-size:30pt\">Big</span></p><p>small body text here</p>"),
            "## Big\nsmall body text here"},
        {"nested and numbered lists",
            html("<ul><li>one<ul><li>deep</li></ul></li></ul><ol><li>first</li><li>second</li></ol>"),
            "- one\n  - deep\n1. first\n2. second"},
        {"monospace by family",
            html("<p><span style=\"font-family:'DejaVu Sans Mono'\">mono</span> text</p>"), "`mono` text"},
        {"rtf styles and a size",
            rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}{\\f1\\fmodern Courier;}}"
                "\\f0\\fs48 Head\\par\\fs24 a {\\b bold} \\i it\\i0  {\\f1 code} {\\strike s}\\par}"),
            "## Head\na **bold** *it* `code` ~~s~~"},
        {"rtf link, unicode and code page",
            rtf("{\\rtf1\\ansi\\ansicpg1251 {\\field{\\*\\fldinst{HYPERLINK \"https://e.com\"}}"
                "{\\fldrslt \\'cf\\'f0\\'e8\\u1074\\'3f\\u1077\\'3f\\u1090}}}"),
            "[Привет](https://e.com)"},
        {"rtf list items",
            rtf("{\\rtf1\\ansi\\pard\\ls1\\ilvl0 {\\listtext\\tab \\u8226 \\tab}one\\par"
                "\\pard\\ls1\\ilvl1 {\\listtext\\tab 2)\\tab}two\\par}"),
            "- one\n  2. two"},
        {"unreadable html falls through to rtf", RichData{"", "{\\rtf1 {\\b x}}", std::nullopt},
            std::nullopt},
        {"not rtf", rtf("plain text"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lexora::markdown(c.data), c.expected) << c.name;
}

TEST(RtfReader, HostileDocumentsAreBounded)
{
    // The braces are balanced, so the document is refused for its depth and not for being
    // malformed.
    std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
    EXPECT_EQ(lexora::attributedTextFromRtf(deep), std::nullopt);

    // The outer group, the bound minus two inner ones and the bold group add up to exactly the
    // bound, which must still be read. One more level would cross it.
    std::string atTheBound = "{\\rtf1 " + std::string(lexora::kMaxRtfGroupDepth - 2, '{') + "{\\b x}"
        + std::string(lexora::kMaxRtfGroupDepth - 2, '}') + "}";
    auto bounded = lexora::attributedTextFromRtf(atTheBound);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->text, u"x");

    // A binary run claiming far more than the document holds is skipped, not read or allocated.
    auto binary = lexora::attributedTextFromRtf("{\\rtf1 a\\bin4000000000 {\\b }}}}");
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->text, u"a");
    // The three bytes after the delimiting space are braces that belong to the binary data.
    // Counting them as groups would end the document before "b".
    auto shortBinary = lexora::attributedTextFromRtf("{\\rtf1 a\\bin3 }{}b}");
    ASSERT_TRUE(shortBinary);
    EXPECT_EQ(shortBinary->text, u"ab");
}

TEST(HtmlReader, AListIndentIsBoundedAndTheMarkdownStaysNearItsDocument)
{
    // The indent asks for 99999 levels. Taken literally, each list item would carry that many list
    // entries and as much leading space in the Markdown.
    std::string document = "<ul style=\"-qt-list-indent: 99999\">";
    while (document.size() < 4096)
        document += "<li>item</li>";
    document += "</ul>";
    auto text = lexora::attributedTextFromHtml(document);
    ASSERT_TRUE(text);
    for (const auto& run : text->runs)
        ASSERT_LE(run.attributes.lists.size(), lexora::AttributedText::kMaxListDepth);
    auto markdown = lexora::RichText::markdown(*text);
    ASSERT_TRUE(markdown);
    // Bounding the depth is not enough by itself, as many short items each repeat their indent.
    // The finished text may be at most twice the size of the document.
    EXPECT_LE(markdown->size(), 2 * document.size());
}

TEST(RtfReader, DoubleByteCodePagesDecodeTheirPairs)
{
    struct {
        const char* codePage;
        const char* bytes;
        std::u16string expected;
    } cases[] = {
        {"932", "\\'82\\'a0\\'83e", u"あテ"}, // the second byte of テ is a plain "e"
        {"936", "\\'d6\\'d0\\'ce\\'c4", u"中文"},
        {"949", "\\'c7\\'d1 a", u"한 a"},
        {"950", "\\'a4\\'a4\\'a4\\'e5", u"中文"},
        {"1251", "\\'cf\\'f0", u"Пр"},
    };
    for (const auto& c : cases) {
        auto text = lexora::attributedTextFromRtf(
            std::string("{\\rtf1\\ansi\\ansicpg") + c.codePage + " " + c.bytes + "}");
        ASSERT_TRUE(text) << c.codePage;
        EXPECT_EQ(text->text, c.expected) << c.codePage;
    }
}

// Every run holds its own copy of its address: one long address over thousands of style changes
// must not cost thousands of copies.
TEST(RichTextDocuments, OneLongAddressOverManyRunsIsKeptOnlyWithinABound)
{
    const std::string address = "https://example.com/" + std::string(2000, 'p');
    std::string html = "<p><a href=\"" + address + "\">";
    std::string rtf = "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"" + address + "\"}}{\\fldrslt ";
    // Each round adds a bold and a plain letter, so 2000 rounds give about 4000 runs. With an
    // address of 2020 characters, a copy in each run would take about 8 MB for a document of some
    // 20 KB.
    for (int i = 0; i < 2000; ++i) {
        html += "<b>a</b>a";
        rtf += "\\b a\\b0 a";
    }
    html += "</a></p>";
    rtf += "}}}";
    for (const auto& [name, document, text] :
        {std::tuple{"html", html.size(), lexora::attributedTextFromHtml(html)},
            std::tuple{"rtf", rtf.size(), lexora::attributedTextFromRtf(rtf)}}) {
        ASSERT_TRUE(text) << name;
        size_t links = 0;
        for (const auto& run : text->runs)
            links += run.attributes.link ? run.attributes.link->size() : 0;
        // Dropping the link everywhere would also meet the upper bound, so at least one run has to
        // keep it.
        EXPECT_GT(links, 0u) << name;
        EXPECT_LE(links, 4 * document) << name;
    }
}
