/*
 * Types pieces of text into a SnippetMatcher and checks which keyword, if any, the typed text ends
 * with after each piece. The matcher carries a buffer from call to call: type adds to it and
 * reports a match, backspace takes the last character off, and update replaces the keywords. Some
 * tests read the buffer itself to see that it is cut at whole characters and stays small.
 */
#include "core/snippets/SnippetMatcher.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

// The id is made from the keyword, so different keywords give different ids.
Snippet snippet(const std::string& keyword, bool enabled = true)
{
    return {"ID-" + keyword, keyword, "text of " + keyword, enabled};
}

// The keyword of the match after each piece, "" for none.
std::vector<std::string> typeAll(SnippetMatcher& matcher, const std::vector<std::string>& pieces)
{
    // One entry per piece, so the place of a non-empty entry tells at which piece the match came.
    // The matcher keeps its buffer afterwards, which lets a test type in several steps.
    std::vector<std::string> matches;
    for (const std::string& piece : pieces) {
        auto match = matcher.type(piece);
        matches.push_back(match ? match->keyword : "");
    }
    return matches;
}

} // namespace

// A match uses up the typed text: once ";a" has matched, typing b and c does not complete ";abc".
// Keywords are compared by whole characters in either Unicode form, and the match returns the
// keyword as it was given.
TEST(SnippetMatcher, MatchesTypedKeywords)
{
    // Written as bytes, so that no editor can turn one form into the other.
    const std::string eAcuteComposed = "\xC3\xA9"; // é
    const std::string eAcuteDecomposed = "e\xCC\x81"; // e + combining acute
    struct Case {
        const char* name;
        std::vector<Snippet> snippets;
        std::vector<std::string> pieces;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a keyword typed key by key", {snippet(";дата")}, {";", "д", "а", "т", "а"},
            {"", "", "", "", ";дата"}},
        {"case matters", {snippet(";дата")}, {";", "Д", "а", "т", "а"}, {"", "", "", "", ""}},
        {"the shorter keyword matches first while typing", {snippet(";abc"), snippet(";a")},
            {";", "a", "b", "c"}, {"", ";a", "", ""}},
        {"the longer keyword wins when both end the text", {snippet("addr"), snippet(";addr")},
            {";", "a", "d", "d", "r"}, {"", "", "", "", ";addr"}},
        {"a piece of several characters", {snippet(";sig")}, {"x;s", "ig"}, {"", ";sig"}},
        {"composed keyword, decomposed typing", {snippet("caf" + eAcuteComposed)},
            {"c", "a", "f", "e", "\xCC\x81"}, {"", "", "", "", "caf" + eAcuteComposed}},
        {"decomposed keyword, composed typing", {snippet("caf" + eAcuteDecomposed)}, {"caf", eAcuteComposed},
            {"", "caf" + eAcuteDecomposed}},
        {"a letter plus accent is no plain letter", {snippet(";e")}, {";", eAcuteDecomposed}, {"", ""}},
        {"emoji keyword", {snippet("👍🏽!")}, {"👍", "🏽", "!"}, {"", "", "👍🏽!"}},
        {"disabled and empty keywords never match", {snippet(";x", false), snippet("")}, {";", "x", ""},
            {"", "", ""}},
        {"duplicate keywords: the first given wins", {{"A", ";k", "1", true}, {"B", ";k", "2", true}}, {";k"},
            {";k"}},
    };
    for (const Case& c : cases) {
        SnippetMatcher matcher(c.snippets);
        EXPECT_EQ(typeAll(matcher, c.pieces), c.expected) << c.name;
    }
}

TEST(SnippetMatcher, BackspaceRemovesWholeCharacters)
{
    SnippetMatcher matcher({snippet(";да")});
    matcher.backspace(); // nothing to remove
    EXPECT_EQ(typeAll(matcher, {";", "д", "ы"}), (std::vector<std::string>{"", "", ""}));
    matcher.backspace();
    EXPECT_EQ(typeAll(matcher, {"а"}), std::vector<std::string>{";да"});

    // The match just before emptied the buffer, so it now holds these two pieces alone.
    typeAll(matcher, {";", "e\xCC\x81"});
    matcher.backspace(); // the letter and its accent go together
    EXPECT_EQ(matcher.buffer(), ";");
}

// The longest keyword has 5 characters, so 10 may stay. The eleventh cuts the buffer to the last
// 5, "7890x", and not to 10, so a cut is not needed again at the next key.
TEST(SnippetMatcher, KeepsAtMostTwiceTheLongestKeyword)
{
    SnippetMatcher matcher({snippet("abcde")});
    typeAll(matcher, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"});
    EXPECT_EQ(matcher.buffer(), "1234567890");
    typeAll(matcher, {"x"});
    EXPECT_EQ(matcher.buffer(), "7890x");

    // Without keywords the limit is zero and nothing typed is kept.
    SnippetMatcher none;
    EXPECT_FALSE(none.type("a"));
    EXPECT_EQ(none.buffer(), "");

    matcher.update({snippet("ab")}); // the buffer stays until the next piece trims it
    EXPECT_EQ(matcher.buffer(), "7890x");
    // The new keyword allows 4 characters. "7890xy" has 6, so the last 2 stay.
    typeAll(matcher, {"y"});
    EXPECT_EQ(matcher.buffer(), "xy");
}

// A limit counted in characters does not hold the bytes here: 20000 marks of 2 bytes are 40000
// bytes in one character. A keyword typed afterwards must still match.
TEST(SnippetMatcher, ALetterWithThousandsOfMarksKeepsTheBufferSmall)
{
    SnippetMatcher matcher({snippet(";sig")});
    matcher.type("a");
    for (int i = 0; i < 20000; ++i)
        matcher.type("\xCC\x81"); // combining acute, all on one character
    EXPECT_LT(matcher.buffer().size(), 1024u);
    EXPECT_EQ(typeAll(matcher, {" ", ";", "s", "i", "g"}), (std::vector<std::string>{"", "", "", "", ";sig"}));
}
