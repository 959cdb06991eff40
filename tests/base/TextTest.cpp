/*
 * Pins down the Unicode text helpers with tables of cases: encodings and repair, user-perceived
 * characters, normalization, character classes, case mapping, sorting, searching, words and
 * numbers. Related functions are run on the same row, so their answers have to agree, as with
 * graphemes and graphemeCount or isBlank and trimmed. Bad UTF-8 appears in several tables, because
 * conversions repair it while views into the text keep its bytes.
 */
#include "base/Text.h"

#include "tests/support/GuardedText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::string_literals;

namespace {

const std::string kComposedShortI = "\u0439"; // й
const std::string kDecomposedShortI = "\u0438\u0306"; // и + combining breve
const std::string kThumbsUpDark = "\U0001F44D\U0001F3FD"; // 👍🏽
const std::string kRussianFlag = "\U0001F1F7\U0001F1FA"; // 🇷🇺
// Five code points, three people and two joiners, that count as one character.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // 👨‍👩‍👧
const std::string kEAcute = "e\u0301";

} // namespace

TEST(Text, ConvertsBetweenEncodings)
{
    const std::string text = "aй€" + kThumbsUpDark;
    EXPECT_EQ(base::toUtf16(text), u"aй€\U0001F44D\U0001F3FD");
    EXPECT_EQ(base::fromUtf16(base::toUtf16(text)), text);
    // "a", "й" and "€" take one unit each and the two emoji code points take a surrogate pair
    // each: 3 + 4 = 7.
    EXPECT_EQ(base::utf16Length(text), 7u);
    EXPECT_EQ(base::toUtf32(text), U"aй€\U0001F44D\U0001F3FD");
    EXPECT_EQ(base::fromUtf32(base::toUtf32(text)), text);
    EXPECT_EQ(base::fromCodePoint(U'ё'), "ё");
    EXPECT_EQ(base::utf16Length(""), 0u);
}

TEST(Text, RepairsInvalidUtf8)
{
    struct Case {
        std::string input;
        bool valid;
        std::string repaired;
    };
    // Replacement goes by the longest valid start of a sequence, not by byte: F0 9F 91 is a good
    // beginning and gives one mark, while ED cannot be followed by A0, so each of those three
    // bytes gets its own. The "b" after \xFF is a separate literal because it would otherwise be
    // read as part of the hex escape.
    const Case cases[] = {
        {"plain", true, "plain"}, {"ёж", true, "ёж"}, {"a\xFF"s + "b", false, "a\uFFFDb"},
        {"\xD0", false, "\uFFFD"}, // truncated Cyrillic letter
        {"\xED\xA0\x80"s, false, "\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xC0\xAF"s, false, "\uFFFD\uFFFD"}, // overlong '/'
        {"\xF0\x9F\x91"s + "x", false, "\uFFFDx"}, // emoji cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(base::isValidUtf8(c.input), c.valid);
        EXPECT_EQ(base::repairUtf8(c.input), c.repaired);
        EXPECT_EQ(base::fromUtf16(base::toUtf16(c.input)), c.repaired);
        // The length of bad input is that of its repaired form, so a lone D0 counts as one unit.
        EXPECT_EQ(base::utf16Length(c.input), base::toUtf16(c.repaired).size());
    }
    EXPECT_EQ(base::fromUtf16(u"a\xD800"), "a\uFFFD"); // lone surrogate
    EXPECT_EQ(base::fromCodePoint(0x110000), "\uFFFD");
}

TEST(Text, CountsUserPerceivedCharacters)
{
    struct Case {
        std::string text;
        std::vector<std::string> characters;
    };
    // Regional indicators pair up from the left, so four of them make two flags. A carriage return
    // joins only a newline that directly follows it: "\r\r\n\n\r" gives four characters.
    const Case cases[] = {
        {"", {}}, {"abc", {"a", "b", "c"}}, {"a\r\nb", {"a", "\r\n", "b"}}, {kThumbsUpDark, {kThumbsUpDark}},
        {kRussianFlag, {kRussianFlag}}, {kEAcute, {kEAcute}}, {kFamily, {kFamily}},
        {"й" + kDecomposedShortI + "x", {"й", kDecomposedShortI, "x"}},
        {kRussianFlag + kRussianFlag, {kRussianFlag, kRussianFlag}},
        {"a\xFF"
         "b",
            {"a", "\xFF", "b"}},
        {"ж\r\nё\u00AD", {"ж", "\r\n", "ё", "\u00AD"}},
        {"а\u0483б", {"а\u0483", "б"}}, // Cyrillic combining titlo
        {"при вет", {"п", "р", "и", " ", "в", "е", "т"}}, {"e\u0301x", {kEAcute, "x"}},
        {kThumbsUpDark + "z", {kThumbsUpDark, "z"}}, {"\r\r\n\n\r", {"\r", "\r\n", "\n", "\r"}},
        {"\u2014\u2116\u20BD", {"\u2014", "\u2116", "\u20BD"}}, // punctuation, numero, rouble
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto views = base::graphemes(c.text);
        // The views show the original bytes, so an invalid FF comes back as it is and is not
        // repaired.
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.characters);
        EXPECT_EQ(base::graphemeCount(c.text), c.characters.size());
        for (auto view : views) { // views point into the text
            EXPECT_GE(view.data(), c.text.data());
            EXPECT_LE(view.data() + view.size(), c.text.data() + c.text.size());
        }
    }
}

TEST(Text, TellsWhetherATextHasMoreCharactersThanALimit)
{
    struct Case {
        std::string text;
        size_t count;
        bool more;
    };
    // A text with exactly the limit does not have more. Combining marks lengthen a character
    // without adding one, so "abc" with a long run of marks is still three, and the count cannot
    // be guessed from the byte length.
    const Case cases[] = {
        {"", 0, false},
        {"a", 0, true},
        {"abc", 3, false},
        {"abcd", 3, true},
        {"e\u0301e\u0301e\u0301", 3, false},
        {"e\u0301e\u0301e\u0301", 2, true},
        {kRussianFlag + kRussianFlag, 2, false},
        {kRussianFlag + kRussianFlag + "x", 2, true},
        {"abc\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"
         "\u0301\u0301\u0301\u0301",
            3, false}, // longer than any window of simple characters
        {"abcd\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"
         "\u0301\u0301\u0301\u0301\u0301",
            3, true},
        {"ab\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n", 3, true},
        {std::string(30, 'a'), 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::hasMoreCharactersThan(c.text, c.count), c.more) << c.text << " / " << c.count;
}

TEST(Text, ALongTextIsReadOnlyUpToTheLimit)
{
    // Ten megabytes of which only the first 64 KB and the last page can be read.
    for (const std::string& start :
        {std::string("a"), std::string("ж"), kEAcute, kRussianFlag, std::string("a\r\n")}) {
        test::GuardedText guarded(start, "z", 10 << 20);
        EXPECT_TRUE(base::hasMoreCharactersThan(guarded.text(), 500)) << start;
        // Even at 8 bytes a character, the size of the flag, 5000 characters take 40,000 bytes,
        // which stays below the readable 64 KB.
        EXPECT_TRUE(base::hasMoreCharactersThan(guarded.text(), 5000)) << start;
    }
}

TEST(Text, TakesCharacterPrefixesAndSuffixes)
{
    struct Case {
        std::string text;
        size_t count;
        std::string prefix;
        std::string suffix;
    };
    // Counts are in characters, so two from the end of "a\r\nb" are the line break and "b", three
    // bytes in all. A count beyond the text gives the whole text, and 0 gives nothing.
    const Case cases[] = {
        {"hello", 2, "he", "lo"},
        {"hello", 0, "", ""},
        {"hi", 5, "hi", "hi"},
        {"a\r\nb", 2, "a\r\n", "\r\nb"},
        {kEAcute + "x" + kThumbsUpDark, 1, kEAcute, kThumbsUpDark},
        {kEAcute + "x" + kThumbsUpDark, 2, kEAcute + "x", "x" + kThumbsUpDark},
        {"ёлка", 3, "ёлк", "лка"},
        {"ё\r\nж", 2, "ё\r\n", "\r\nж"},
        {"", 3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.count));
        EXPECT_EQ(base::graphemePrefix(c.text, c.count), c.prefix);
        EXPECT_EQ(base::graphemeSuffix(c.text, c.count), c.suffix);
    }
}

TEST(Text, ComparesByCanonicalEquivalence)
{
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    const Case cases[] = {
        {kComposedShortI, kDecomposedShortI, true}, {"\u00E9", kEAcute, true}, {"ё", "\u0435\u0308", true},
        {"q\u0323\u0307", "q\u0307\u0323", true}, // marks of different classes commute
        {"abc", "abc", true}, {"", "", true}, {"abc", "abd", false}, {"й", "и", false}, {"e", kEAcute, false},
        {"\uFB01", "fi", false}, // compatibility only, not canonical
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(base::canonicallyEqual(c.a, c.b), c.equal);
        // Equality must not depend on which side is already composed, so each pair is tried both
        // ways round.
        EXPECT_EQ(base::canonicallyEqual(c.b, c.a), c.equal);
    }
    // Besides composing, nfc repairs invalid bytes, and it replaces a singleton even though that
    // is already one code point.
    const std::pair<std::string, std::string> nfcCases[] = {
        {kDecomposedShortI, kComposedShortI},
        {kEAcute, "\u00E9"},
        {"\u0435\u0308", "ё"},
        {"plain", "plain"},
        {"ёлка", "ёлка"},
        {"\u212B", "\u00C5"}, // a singleton
        {"a\xFF", "a\uFFFD"},
    };
    for (const auto& [text, composed] : nfcCases) {
        EXPECT_EQ(base::nfc(text), composed) << text;
    }
    EXPECT_EQ(base::nfd(kComposedShortI), kDecomposedShortI);
}

TEST(Text, ClassifiesCharactersByFirstCodePoint)
{
    struct Case {
        std::string character;
        bool letter;
        bool number;
        bool whitespace;
    };
    // Letter and number do not exclude each other, as the Roman numeral shows, and number is wider
    // than decimal digits, as ½ shows. Marks after the first code point change nothing, so a
    // decomposed "й" is a letter. An empty text belongs to no class.
    const Case cases[] = {
        {"a", true, false, false},
        {"Ж", true, false, false},
        {"ж", true, false, false},
        {kEAcute, true, false, false},
        {kDecomposedShortI, true, false, false},
        {"7", false, true, false},
        {"\u0663", false, true, false}, // Arabic-Indic three
        {"\u00BD", false, true, false}, // ½
        {"\u2167", true, true, false}, // Roman numeral eight: Alphabetic and numeric
        {" ", false, false, true},
        {"\n", false, false, true},
        {"\u00A0", false, false, true},
        {"\u3000", false, false, true},
        {"\u200B", false, false, false}, // zero-width space is not White_Space
        {",", false, false, false},
        {"-", false, false, false},
        {"\u2028", false, false, true}, // line separator
        {kThumbsUpDark, false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(base::isLetter(c.character), c.letter);
        EXPECT_EQ(base::isNumber(c.character), c.number);
        EXPECT_EQ(base::isWhitespace(c.character), c.whitespace);
    }
    EXPECT_EQ(base::firstCodePoint("ёж"), U'ё');
    // Zero is the answer for an empty text, not an error.
    EXPECT_EQ(base::firstCodePoint(""), 0u);
}

TEST(Text, TellsUpperAndLowerCaseCharacters)
{
    struct Case {
        std::string character;
        bool upper;
        bool lower;
    };
    // Upper and lower are not opposites: digits, spaces, the title-case letter and the empty text
    // are neither, so one cannot be derived by negating the other.
    const Case cases[] = {
        {"A", true, false},
        {"a", false, true},
        {"Ё", true, false},
        {"ё", false, true},
        {"1", false, false},
        {" ", false, false},
        {"\u01C5", false, false}, // ǅ title-case
        {"E\u0301", true, false},
        {"e\u0301", false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(base::isUppercase(c.character), c.upper);
        EXPECT_EQ(base::isLowercase(c.character), c.lower);
    }
}

TEST(Text, MapsCaseWithoutLocale)
{
    struct Case {
        std::string text;
        std::string lower;
        std::string upper;
    };
    const Case cases[] = {
        {"Ёлка ЁЖ", "ёлка ёж", "ЁЛКА ЁЖ"},
        {"Hello, World", "hello, world", "HELLO, WORLD"},
        {"I i \u0130", "i i i\u0307", "I I \u0130"}, // no Turkish dotless rules
        {"stra\u00DFe", "stra\u00DFe", "STRASSE"}, // full mapping
        {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", "\u039F\u0394\u039F\u03A3"}, // final sigma
        {"ПРИВЕТ Hello", "привет hello", "ПРИВЕТ HELLO"},
        {"\u0130", "i\u0307", "\u0130"},
        {"Ё", "ё", "Ё"},
        {"ё", "ё", "Ё"},
        {"a\xFF", "a\uFFFD", "A\uFFFD"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::lowercased(c.text), c.lower);
        EXPECT_EQ(base::uppercased(c.text), c.upper);
    }
}

TEST(Text, MapsCaseWithLocale)
{
    EXPECT_EQ(base::uppercased("ёлка и ёж", "ru_RU"), "ЁЛКА И ЁЖ");
    EXPECT_EQ(base::lowercased("ЁЛКА", "ru_RU"), "ёлка");
    // Turkish pairs "i" with a dotted capital and "I" with a dotless small letter, so the locale
    // changes the result; under ru_RU "i" gives the ordinary "I".
    EXPECT_EQ(base::uppercased("i", "tr_TR"), "\u0130");
    EXPECT_EQ(base::lowercased("I", "tr_TR"), "\u0131");
    EXPECT_EQ(base::uppercased("i", "ru_RU"), "I");

    struct Case {
        std::string text;
        std::string capitalized;
    };
    // The first letter of each word is raised and the rest lowered, so "мИр" becomes "Мир". A
    // hyphen starts a new word and an underscore does not. Runs of spaces and line breaks are kept
    // as they are.
    const Case cases[] = {
        {"привет мир", "Привет Мир"},
        {"ПРИВЕТ, мИр!", "Привет, Мир!"},
        {"ёжик в тумане", "Ёжик В Тумане"},
        {"hello-world foo_bar", "Hello-World Foo_bar"},
        {"  два  пробела\nстрока", "  Два  Пробела\nСтрока"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::capitalized(c.text, "ru_RU"), c.capitalized);
    }
}

TEST(Text, FindsBlankTextsAndTrims)
{
    struct Case {
        std::string text;
        bool blank;
        std::string trimmed;
    };
    // Only the ends are trimmed, so the no-break space between "x" and "y" stays. In each row a
    // text is blank exactly when trimming leaves nothing.
    const Case cases[] = {
        {"", true, ""},
        {" \n\t", true, ""},
        {"\u00A0", true, ""},
        {"\r\n\u2028 \u3000", true, ""},
        {"\u200B", false, "\u200B"},
        {"  ёж \n", false, "ёж"},
        {"a b", false, "a b"},
        {"\t x\u00A0y \r", false, "x\u00A0y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::isBlank(c.text), c.blank);
        EXPECT_EQ(base::trimmed(c.text), c.trimmed);
    }
}

TEST(Text, ComparesAsPeopleSort)
{
    struct Case {
        std::string a;
        std::string b;
        int order;
    };
    // Runs of digits compare by value, which puts 9 before 10. Case makes no difference, so a
    // result of 0 does not mean equal bytes: "a" and "A" would clash as keys of a map ordered this
    // way.
    const Case cases[] = {
        {"9", "10", -1},
        {"file10", "file9", 1},
        {"a", "A", 0},
        {"Ёж", "ёж", 0},
        {"apple", "Banana", -1},
        {"е", "ё", -1}, // accents still count
        {"абв", "абг", -1},
        {"", "a", -1},
        {"same", "same", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(base::localizedStandardCompare(c.a, c.b), c.order);
        // Swapping the arguments must flip the sign, which sorting relies on; 0 stays 0.
        EXPECT_EQ(base::localizedStandardCompare(c.b, c.a), -c.order);
    }
}

TEST(Text, ContainsIgnoringCaseAndAccents)
{
    struct Case {
        std::string text;
        std::string query;
        bool contains;
    };
    // Accents are ignored here in both directions, unlike in the comparison above, where "е" sorts
    // before "ё". An empty query is found nowhere, the reverse of what std::string::find does, so
    // callers that want to show everything must handle it themselves.
    const Case cases[] = {
        {"Настройки звука", "ЗВУК", true},
        {"ещё", "Ё", true},
        {"Café", "cafe", true},
        {"cafe", "café", true},
        {"Hotkeys", "key", true},
        {"Hotkeys", "mouse", false},
        {"Hotkeys", "", false},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.query);
        EXPECT_EQ(base::localizedStandardContains(c.text, c.query), c.contains);
    }
}

TEST(Text, SplitsWords)
{
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // An apostrophe or a decimal point inside a word keeps it whole, while a dash splits it.
    // Pieces without letters or digits are left out, so "..." gives no words.
    const Case cases[] = {
        {"Привет, world! Как дела?", {"Привет", "world", "Как", "дела"}},
        {"don't stop—ёж 42 3.14", {"don't", "stop", "ёж", "42", "3.14"}},
        {"  ...  ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto views = base::words(c.text);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.words);
    }
    // Offsets are bytes: "Привет" is 12 bytes, then ", " puts "world" at 14.
    const std::vector<base::TextRange> ranges{{0, 12}, {14, 5}};
    EXPECT_EQ(base::wordRanges("Привет, world"), ranges);
}

TEST(Text, ParsesDoublesStrictly)
{
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // The whole text has to be a number: spaces, a second sign or an exponent without digits make
    // it fail. A leading plus is accepted, and so is a missing digit on one side of the point, but
    // not on both. 1e400 is beyond the range of a double and gives nothing, not infinity.
    const Case cases[] = {
        {"1.5", 1.5},
        {"1e5", 1e5},
        {"-0.5", -0.5},
        {"+2", 2.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1E-3", 1e-3},
        {"2e+2", 200.0},
        {"007", 7.0},
        {"0", 0.0},
        {"inf", {}},
        {"nan", {}},
        {"0x10", {}},
        {" 1", {}},
        {"1 ", {}},
        {"1,5", {}},
        {"", {}},
        {"-", {}},
        {"+", {}},
        {".", {}},
        {"1e", {}},
        {"1e+", {}},
        {"e5", {}},
        {"+-1", {}},
        {"--1", {}},
        {"1.2.3", {}},
        {"１", {}},
        {"1e400", {}},
        {"-infinity", {}},
        {"1_000", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::parseDouble(c.text), c.value);
    }
}

TEST(Text, ParsesIntegersStrictly)
{
    struct Case {
        std::string text;
        std::optional<int64_t> value;
    };
    // Both ends of the range are tested, since INT64_MIN has no positive counterpart: reading its
    // digits as a positive number and then negating would overflow. One past the maximum gives
    // nothing and is not clamped.
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+3", 3},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", {}},
        {"", {}},
        {"-", {}},
        {"+-1", {}},
        {"1.0", {}},
        {" 1", {}},
        {"1 ", {}},
        {"0x1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::parseInt(c.text), c.value);
    }
}

TEST(Text, FormatsDoublesShortestRoundTrip)
{
    struct Case {
        double value;
        std::string text;
    };
    // The text is the shortest that reads back as the same double: 0.1 stays "0.1", whole numbers
    // have no decimal point, and 1e20 uses an exponent because its digits written out would be
    // longer.
    const Case cases[] = {
        {1.5, "1.5"},
        {0.1, "0.1"},
        {1e20, "1e+20"},
        {-2.0, "-2"},
        {0.0, "0"},
        {1.0 / 3.0, "0.3333333333333333"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::formatDouble(c.value), c.text);
        // The strict parser must accept what the formatter writes, including the exponent form
        // "1e+20".
        EXPECT_EQ(base::parseDouble(base::formatDouble(c.value)), c.value);
    }
}

TEST(Text, WorksFromSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // ICU break iterators keep a current position, so one shared between threads
                // without care would show up here as a wrong count. Four threads make 200 rounds
                // each, 800 in all.
                if (base::graphemeCount("ёж" + kThumbsUpDark) != 3 || base::words("раз два").size() != 2
                    || base::localizedStandardCompare("9", "10") != -1
                    || base::capitalized("привет мир", "ru_RU") != "Привет Мир") {
                    // Failures are only counted here; the check after the joins reports them once.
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
