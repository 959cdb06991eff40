/*
 * Checks how attributed text turns into Markdown and when it gives no Markdown at all. Small
 * helpers build runs with a size, styles, a link and list nesting, and a table pairs such texts
 * with the expected string. Further tests keep the output from growing far beyond its text and pin
 * the choice of the body size. The last part puts a fake reader behind RichData to see in which
 * order attributed text, HTML and RTF are tried.
 */
#include "core/richtext/RichText.h"
#include "core/richtext/RichData.h"

#include <gtest/gtest.h>

using lexora::AttributedText;
using lexora::RichText::markdown;

namespace {

using Attributes = AttributedText::Attributes;

// Attributes built by chaining: A(15).b().i().
struct A : Attributes {
    // A run has the size 12 unless a case says otherwise; nullopt makes a run that names no size.
    explicit A(std::optional<double> size = 12) { fontSize = size; }
    // The setters return the object itself, so they chain. Turning the result into Attributes
    // copies just the base part, which loses nothing because A adds no fields of its own.
    A& b()
    {
        bold = true;
        return *this;
    }
    A& i()
    {
        italic = true;
        return *this;
    }
    A& mono()
    {
        monospace = true;
        return *this;
    }
    A& s()
    {
        strike = true;
        return *this;
    }
    A& to(std::string target)
    {
        link = std::move(target);
        return *this;
    }
    // One entry per nesting level, false for a bulleted list and true for a numbered one:
    // bullet(2) gives {false, false}.
    A& in(std::vector<bool> nested)
    {
        lists = std::move(nested);
        return *this;
    }
};

Attributes body(double size = 12) { return A(size); }
Attributes bold(double size = 12) { return A(size).b(); }
Attributes italic() { return A().i(); }
Attributes code() { return A().mono(); }
Attributes strike() { return A().s(); }
Attributes link(std::string target) { return A().to(std::move(target)); }
Attributes bullet(size_t depth) { return A().in(std::vector<bool>(depth, false)); }
Attributes numbered(size_t depth) { return A().in(std::vector<bool>(depth, true)); }

// Appends the pieces in order, each with its own attributes. The pieces are UTF-8, while the text
// field of the result is UTF-16, as the cases that set it by hand show.
AttributedText text(std::initializer_list<std::pair<std::string, Attributes>> pieces)
{
    AttributedText result;
    for (const auto& [piece, attributes] : pieces)
        result.append(std::string_view(piece), attributes);
    return result;
}

// An expected nullopt means that there is no formatting worth keeping, which is a different answer
// from an empty string.
struct Case {
    const char* name;
    AttributedText input;
    std::optional<std::string> expected;
};

} // namespace

// A line becomes a heading from 1.25 times the body size on: with a body of 12, a size of 15 is
// just enough. Markers nest in a fixed order: strike outside bold, bold outside code, and the
// brackets of a link outside bold. Spaces at the edges of a styled run move outside its markers,
// so " word " in bold gives " **word** ".
TEST(RichText, MarkdownOfFormattedText)
{
    const Attributes bigBold = A(15).b();
    const Attributes bigItalic = A(15).i();
    // At size 20 over a body of 12 the line is large enough for a heading, so its length alone
    // rules it out. The 300 characters after it make 12 the body size.
    const std::string longLine(120, 'x');
    const Case cases[] = {
        {"empty text", {}, std::nullopt},
        {"one font and no styles", text({{"plain text\nsecond line", body()}}), std::nullopt},
        {"bold spaces are no formatting", text({{"a", body()}, {"   ", bold()}, {"b", body()}}),
            std::nullopt},
        {"a link on white space only", text({{"a", body()}, {" \t", link("https://x")}}), std::nullopt},
        {"no run names a size: no heading", text({{"Title\n", A(std::nullopt)}, {"text", A(std::nullopt)}}),
            std::nullopt},
        {"exactly 1.25 times the body is a heading",
            text({{"Title\n", body(15)}, {"body text that is longer than the title", body()}}),
            "## Title\nbody text that is longer than the title"},
        {"heading drops bold and keeps italic, code and links",
            text({{"A ", bigBold}, {"b", bigItalic}, {" c", A(15).mono()}, {"\n", body()},
                {"body body body body body body", body()}}),
            "## A *b* `c`\nbody body body body body body"},
        {"a heading-sized line of 120 units is an ordinary line",
            text({{longLine + "\n", body(20)}, {std::string(300, 'y'), body()}}), std::nullopt},
        {"the heading test reads the line's first character",
            text({{"small", body()}, {"BIG\n", body(30)}, {"body body body body", body()}}), std::nullopt},
        {"bold with spaces on each side", text({{"a", body()}, {" word ", bold()}, {"b", body()}}),
            "a **word** b"},
        {"tabs and no-break spaces at the edges are dropped",
            text({{"a", body()}, {"\t\u00a0word ", bold()}}), "a**word** "},
        {"bold italic", text({{"x", A().b().i()}}), "***x***"},
        {"bold code keeps the backticks inside", text({{"x", A().b().mono()}}), "**`x`**"},
        {"bold link keeps the asterisks inside the brackets", text({{"x", A().b().to("https://a")}}),
            "[**x**](https://a)"},
        {"strike outside bold", text({{"x", A().b().s()}}), "~~**x**~~"},
        {"strike, italic and code", text({{"s", strike()}, {" i", italic()}, {" c", code()}}),
            "~~s~~ *i* `c`"},
        {"equal styles in different colours merge",
            [] {
                // Two runs of 2 units cover the 4 units of the text. Their sizes, 12 and 13,
                // differ while the style is the same, so one pair of markers must enclose both
                // instead of "**ab****cd**".
                AttributedText t;
                t.runs = {{2, bold()}, {2, A(13).b()}};
                t.text = u"abcd";
                return t;
            }(),
            "**abcd**"},
        {"bullet items with nesting and an empty item",
            text({{"\t•\tone\n", bullet(1)}, {"\t◦\ttwo\n", bullet(2)}, {"\t•\t\n", bullet(1)}}),
            "- one\n  - two\n- "},
        {"numbered markers",
            text({{"\t2)\ttwo\n", numbered(1)}, {"\t12.\ttwelve\n", numbered(1)},
                {"\tb.\tletter\n", numbered(1)}, {"\tiv.\troman\n", numbered(1)}}),
            "2. two\n12. twelve\n1. letter\n1. roman"},
        {"a list paragraph without the tab pattern gets no marker and is no heading",
            text({{"item\n", A(30).in({false})}, {"body body body body", body()}}), std::nullopt},
        {"list item keeps bold", text({{"\t•\t", bullet(1)}, {"strong", A().b().in({false})}}),
            "- **strong**"},
        {"an empty line between paragraphs stays; a final break adds no line",
            text({{"one\n\n", body()}, {"two", bold()}, {"\n", body()}}), "one\n\n**two**"},
        {"CR LF, CR and the Unicode separators end lines",
            text({{"a\r\nb\rc\u2028d\u2029", body()}, {"e", bold()}}), "a\nb\nc\nd\n**e**"},
        {"markdown characters are not escaped", text({{"*a* # [b]_", body()}, {"c", italic()}}),
            "*a* # [b]_*c*"},
        {"text past the last run is plain",
            [] {
                // The text grows while the runs do not, which leaves its last 5 units without
                // attributes.
                AttributedText t = text({{"x", bold()}});
                t.text += u" tail";
                return t;
            }(),
            "**x** tail"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markdown(c.input), c.expected) << c.name;
}

// Two limits are checked: nesting stops counting at kMaxListDepth, and a text whose link addresses
// would be repeated too often gives no Markdown at all.
TEST(RichText, MarkdownStaysWithinAFewTimesItsText)
{
    // A list nested deeper than any adapter keeps is indented as deep as the deepest they keep.
    AttributedText deep = text({{"\t•\tx\n", bullet(100000)}});
    // Each level below the outermost adds two spaces, so n levels make 2 * (n - 1).
    std::string deepest(2 * (AttributedText::kMaxListDepth - 1), ' ');
    deepest.append("- x");
    EXPECT_EQ(markdown(deep), deepest);

    // A link over many short lines would repeat its address on each one.
    std::string lines;
    // With an address of 4020 characters on each of 2000 lines, 4000 characters of text would grow
    // to about 8 MB.
    for (int i = 0; i < 2000; ++i)
        lines += "a\n";
    EXPECT_EQ(markdown(text({{lines, link("https://example.com/" + std::string(4000, 'p'))}})), std::nullopt);
    // The counterpart: a short address repeated on three lines is still written out.
    EXPECT_TRUE(markdown(text({{"a\nb\nc", link("https://example.com/page")}})));

    // So would a long address over runs of changing styles on one line.
    const std::string address = "https://example.com/" + std::string(4000, 'p');
    AttributedText styled;
    // Alternating bold and plain keeps neighbouring runs from merging, so the address would be
    // needed once per letter.
    for (int i = 0; i < 2000; ++i)
        styled.append(std::string_view("a"), i % 2 ? A().b().to(address) : A().to(address));
    EXPECT_EQ(markdown(styled), std::nullopt);
}

// Runs of equal size are added up even when they are apart: "ab" and "f" give 3 units at 10, which
// ties with the 3 units of "cde" at 14, and 10 is expected. Without a named size the answer is 12.
TEST(RichText, DominantSizeIsTheSizeCoveringMostText)
{
    EXPECT_EQ(lexora::RichText::dominantFontSize(text({{"abc", A(std::nullopt)}})), 12.0);
    EXPECT_EQ(
        lexora::RichText::dominantFontSize(text({{"ab", body(10)}, {"cde", body(14)}, {"f", body(10)}})),
        10.0);
}

namespace {

// Gives each form a style of its own, bold for HTML and italic for RTF, so the Markdown shows
// which form was used. The text "bad" plays an unreadable document.
class FakeReader final : public lexora::RichTextReader {
public:
    std::optional<AttributedText> fromHtml(const std::string& html) const override
    {
        ++htmlReads;
        if (html == "bad")
            return std::nullopt;
        return text({{"html", bold()}});
    }
    std::optional<AttributedText> fromRtf(const std::string& rtf) const override
    {
        ++rtfReads;
        if (rtf == "bad")
            return std::nullopt;
        return text({{"rtf", italic()}});
    }
    // Mutable because the reading methods are const. The counters show whether a document was
    // parsed at all, which the result alone cannot tell.
    mutable int htmlReads = 0;
    mutable int rtfReads = 0;
};

} // namespace

TEST(RichData, MarkdownOfTheFirstUsableForm)
{
    FakeReader reader;
    using lexora::RichData;
    // One byte over the cap, the smallest size that must be refused.
    const std::string huge(RichData::kMaxDocumentBytes + 1, 'x');
    struct {
        const char* name;
        RichData data;
        std::optional<std::string> expected;
    } cases[] = {
        {"nothing", RichData{}, std::nullopt},
        {"attributed before html", RichData{"ok", std::nullopt, text({{"attr", code()}})}, "`attr`"},
        {"html before rtf", RichData{"ok", "ok", std::nullopt}, "**html**"},
        {"unreadable html falls through to rtf", RichData{"bad", "ok", std::nullopt}, "*rtf*"},
        {"unreadable rtf", RichData{std::nullopt, "bad", std::nullopt}, std::nullopt},
        {"a document over the cap is plain text", RichData{huge, std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.data.markdown(reader), c.expected) << c.name;
    // The two reads come from the cases with "ok" as the first usable form and with "bad". The
    // case with attributed text leaves its HTML unread, since that form goes first.
    EXPECT_EQ(reader.htmlReads, 2) << "the oversized document is never parsed";
}
