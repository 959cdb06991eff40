/*
 * Checks that an answer drawn while it grows ends as the same document as that text drawn in one
 * go. Each call of setAnswer passes the whole text so far, whether it is Markdown and whether it
 * is still streaming; the tests then read the result back from the browser. shown() flattens the
 * document to a string, so two browsers can be compared block by block and fragment by fragment.
 */
#include "app/panel/AnswerBrowser.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace lexora;

namespace {

// Cuts must rise and stay within the text; its end is not listed, since the test adds it as the
// last cut.
struct Chunking {
    const char* name;
    std::string text;
    std::vector<size_t> cuts; // byte offsets where one fragment ends and the next begins
    bool isMarkdown = true;
};

// What the document shows: each block's fragments with the formats that tell them apart.
std::string shown(const AnswerBrowser& browser)
{
    std::string out;
    // An empty block still adds "[]", so a missing or extra line changes the string.
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        out += "[";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            out += "(" + it.fragment().text().toStdString();
            if (format.fontWeight() >= QFont::Bold)
                out += "|b";
            if (format.fontItalic())
                out += "|i";
            if (format.isAnchor())
                out += "|a=" + format.anchorHref().toStdString();
            if (format.fontFixedPitch() || !format.fontFamilies().toStringList().isEmpty())
                out += "|code";
            if (format.hasProperty(QTextFormat::ForegroundBrush))
                out += "|fg=" + format.foreground().color().name().toStdString();
            out += ")";
        }
        out += "]";
    }
    return out;
}

} // namespace

// A streamed answer drawn fragment by fragment ends as the same document as the whole answer
// drawn at once, at every step and after it finishes.
TEST(AnswerBrowser, StreamedFragmentsShowWhatTheWholeTextShows)
{
    const std::string tail = "ёлка"; // two bytes a letter
    // Cuts count bytes, so some fall inside a letter: in "letter split" 1, 3 and 6 each halve a
    // two-byte letter and 5 stands right after the line feed.
    const Chunking cases[] = {
        {"marker split", "Слово **жирное** и `код`", {7, 9, 14, 19}},
        {"link split", "См. [сайт](https://example.org) тут", {6, 12, 20, 33}},
        {"letter split", "ёж\n" + tail, {1, 3, 5, 6}},
        {"line feeds", "первая\n\n# вторая\n- **три**\n", {13, 14, 15, 30}},
        {"carriage return before the feed", "строка\r\nдальше *курсив*", {12, 13, 14}},
        {"white space kept", "  отступ   и\tтаб\n   ", {1, 10, 22}},
        {"markup in data", "<b>не жирный</b> &amp; **да**", {2, 20}},
        {"plain text", "**не жирный**\nвторая", {3, 15}, false},
    };
    for (const Chunking& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerBrowser streamed;
        streamed.resize(400, 100);
        size_t at = 0;
        std::vector<size_t> cuts = c.cuts;
        cuts.push_back(c.text.size());
        for (size_t cut : cuts) {
            ASSERT_LE(cut, c.text.size());
            at = cut;
            std::string prefix = c.text.substr(0, at);
            streamed.setAnswer(prefix, c.isMarkdown, true);
            // Drawn from nothing at every step, and as wide as the streamed browser, because
            // wrapping affects the height compared at the end.
            AnswerBrowser whole;
            whole.resize(400, 100);
            whole.setAnswer(prefix, c.isMarkdown, true);
            ASSERT_EQ(shown(streamed), shown(whole)) << "after " << at << " bytes";
        }
        // This text has already been drawn; only the streaming flag changes, so finishing alone
        // must lead to the same document.
        streamed.setAnswer(c.text, c.isMarkdown, false);
        AnswerBrowser whole;
        whole.resize(400, 100);
        whole.setAnswer(c.text, c.isMarkdown, false);
        EXPECT_EQ(shown(streamed), shown(whole));
        EXPECT_EQ(streamed.document()->blockCount(), whole.document()->blockCount());
        EXPECT_EQ(streamed.height(), whole.height());
    }
}

TEST(AnswerBrowser, ATextThatIsNoLongerAGrowthIsDrawnAnew)
{
    AnswerBrowser browser;
    browser.resize(400, 100);
    browser.setAnswer("первый **ответ**\nвторая строка", true, true);
    // A retry starts over with a shorter text; Markdown switched off shows the markers.
    browser.setAnswer("новый", true, true);
    EXPECT_EQ(browser.toPlainText().toStdString(), "новый ▍");
    browser.setAnswer("новый **ответ**", false, false);
    EXPECT_EQ(browser.toPlainText().toStdString(), "новый **ответ**");
    EXPECT_EQ(browser.document()->blockCount(), 1);
    // The result is false when the text and both flags match the last call.
    EXPECT_FALSE(browser.setAnswer("новый **ответ**", false, false)) << "nothing changed";
}

TEST(AnswerBrowser, WhiteSpaceAndLineBreaksStayAsTyped)
{
    AnswerBrowser browser;
    browser.resize(400, 100);
    browser.setAnswer("  отступ   и\tтаб\r\n\n   **три**  ", true, false);
    // The carriage return and its line feed are one break and the lone feed another, which makes
    // three blocks, the middle one empty; apart from that only the asterisks disappear.
    EXPECT_EQ(browser.toPlainText().toStdString(), "  отступ   и\tтаб\n\n   три  ");
    EXPECT_EQ(browser.document()->blockCount(), 3);
}
