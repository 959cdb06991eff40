/*
 * Checks the regular expression wrapper over UTF-8 text: byte offsets, capture groups, options,
 * replacement and errors. A match holds only positions, so reading a group needs the same text
 * passed in again. Bad patterns throw while the object is built, and a finished one can be used
 * from several threads.
 */
#include "base/Regex.h"

#include "base/Error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Regex, ReportsByteOffsetsIntoUtf8Text)
{
    const std::string text = "Привет 42 мир 7";
    base::Regex digits("\\d+");
    auto first = digits.firstMatch(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->offset(), 13u); // "Привет " is 13 bytes
    EXPECT_EQ(first->length(), 2u);
    EXPECT_EQ(first->group(text, 0), "42");

    auto all = digits.allMatches(text);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].group(text, 0), "7");
    // The last digit sits at byte 23 of 24; counted in UTF-16 units it would be at 14, so this
    // catches a missing conversion.
    EXPECT_EQ(all[1].offset(), text.size() - 1);
}

TEST(Regex, ReportsGroupsThatDidNotTakePart)
{
    const std::string text = "ёж=";
    base::Regex pair("(\\p{L}+)=(\\d+)?");
    auto match = pair.firstMatch(text);
    ASSERT_TRUE(match);
    // Group 0 is the whole match, so two capture groups make three entries even when one took no
    // part.
    ASSERT_EQ(match->groups.size(), 3u);
    EXPECT_EQ(match->group(text, 1), "ёж");
    EXPECT_TRUE(match->groups[1].matched);
    EXPECT_FALSE(match->groups[2].matched);
    EXPECT_EQ(match->group(text, 2), "");
    // An index past the last group gives empty text, just like a group that did not take part.
    EXPECT_EQ(match->group(text, 9), "");
}

TEST(Regex, SearchesAndMatchesWithOptions)
{
    // found means a match somewhere in the text, whole a match that spans all of it: "ёж" without
    // case is found in "Ёжик" but leaves "ик" over.
    struct Case {
        std::string pattern;
        base::Regex::Options options;
        std::string text;
        bool found;
        bool whole;
    };
    const Case cases[] = {
        {"ёж", {}, "Ёжик", false, false},
        {"ёж", {.caseInsensitive = true}, "Ёжик", true, false},
        {"^b$", {}, "a\nb", false, false},
        {"^b$", {.multiline = true}, "a\nb", true, false},
        {"a.b", {}, "a\nb", false, false},
        {"a.b", {.dotAll = true}, "a\nb", true, true},
        {"\\d{4}-\\d{2}-\\d{2}", {}, "v1 (2026-12-13)", true, false},
        {"\\d+", {}, "\u0661\u0662", true, true}, // any script's digits
        {"x*", {}, "", true, true},
        {"\\s", {}, "a\nb", true, false},
        {"/Users/(?!Shared(?:/|\\s|$))[^/\\s]+", {}, "/Users/Shared/x", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + " on " + c.text);
        base::Regex regex(c.pattern, c.options);
        EXPECT_EQ(regex.search(c.text), c.found);
        EXPECT_EQ(regex.matchesWhole(c.text), c.whole);
    }
}

TEST(Regex, ReplacesAllWithGroupReferences)
{
    struct Case {
        std::string pattern;
        std::string text;
        std::string replacement;
        std::string result;
    };
    // A backslash makes the dollar sign literal in a replacement. An empty pattern matches before,
    // between and after the letters, so "ab" gets three dashes.
    const Case cases[] = {
        {"\\*\\*(.+?)\\*\\*", "**жир** и **bold**", "<b>$1</b>", "<b>жир</b> и <b>bold</b>"},
        {"(\\w+)@(\\w+)", "ёж@лес", "$2:$1", "лес:ёж"},
        {"\\d+([.,]\\d+)?", "12 tries, 2,75 s", "#", "# tries, # s"},
        {"/Users/(?!Shared(?:/|\\s|$))[^/\\s]+", "/Users/anna/Documents/x.txt", "~", "~/Documents/x.txt"},
        {"x", "no match", "y", "no match"},
        {"a", "banana", "\\$", "b$n$n$"},
        {"", "ab", "-", "-a-b-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + " on " + c.text);
        EXPECT_EQ(base::Regex(c.pattern).replaceAll(c.text, c.replacement), c.result);
    }
}

TEST(Regex, RejectsBadPatternsAndReplacements)
{
    for (const char* pattern : {"(", "[a-", "a{2,1}", "*x", "\\"}) {
        // Braces matter below: with parentheses the statement would declare a variable named
        // pattern and compile nothing.
        SCOPED_TRACE(pattern);
        EXPECT_THROW(base::Regex{pattern}, base::Error);
    }
    try {
        base::Regex bad("(unclosed");
        FAIL();
    } catch (const base::Error& error) {
        EXPECT_NE(std::string(error.what()).find("U_REGEX_"), std::string::npos) << error.what();
    }
    // The pattern has one group, so $2 refers to nothing and must throw.
    EXPECT_THROW(base::Regex("(a)").replaceAll("a", "$2"), base::Error);
}

TEST(Regex, IsSharedBetweenThreads)
{
    const base::Regex word("\\p{L}+");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (word.allMatches("раз, два, three").size() != 3) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
}
