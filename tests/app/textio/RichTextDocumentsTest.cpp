#include "app/textio/RichTextDocuments.h"

#include "app/textio/RtfReader.h"

#include <gtest/gtest.h>

using lexora::RichData;

namespace {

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
    std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
    EXPECT_EQ(lexora::attributedTextFromRtf(deep), std::nullopt);

    std::string atTheBound = "{\\rtf1 " + std::string(lexora::kMaxRtfGroupDepth - 2, '{') + "{\\b x}"
        + std::string(lexora::kMaxRtfGroupDepth - 2, '}') + "}";
    auto bounded = lexora::attributedTextFromRtf(atTheBound);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->text, u"x");

    // A binary run claiming far more than the document holds is skipped, not read or allocated.
    auto binary = lexora::attributedTextFromRtf("{\\rtf1 a\\bin4000000000 {\\b }}}}");
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->text, u"a");
    auto shortBinary = lexora::attributedTextFromRtf("{\\rtf1 a\\bin3 }{}b}");
    ASSERT_TRUE(shortBinary);
    EXPECT_EQ(shortBinary->text, u"ab");
}
