/*
 * Exercises the buffer of recently typed keys: trimming, word ranges, deletion, dead keys, lookup
 * by text and comparison with the screen. Each key carries its text, its layout, an optional
 * stroke and a screen length, which can differ from the length of the text. Many of the cases turn
 * on that difference, since a key may hold text that takes no room on screen. Ranges are half-open
 * key indexes, not character offsets. The helpers key and bufferOf build the input for most tests.
 */
#include "core/layout/TypedBuffer.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

TypedKey key(
    const std::string& text, int screenLength = -1, const std::string& layout = "L", bool stroke = true)
{
    std::optional<KeyStroke> s;
    if (stroke)
        s = KeyStroke{1, false, false};
    // A negative length means the caller gave none, so the constructor without a length is used
    // and sets it itself; 0 is a real value and makes an invisible key.
    if (screenLength < 0)
        return TypedKey(s, text, layout);
    return TypedKey(s, text, layout, screenLength);
}

TypedBuffer bufferOf(const std::vector<std::string>& texts, int maxLength = 300)
{
    TypedBuffer buffer(maxLength);
    for (const auto& t : texts)
        buffer.append(key(t));
    return buffer;
}

} // namespace

TEST(TypedBuffer, TrimsWholeStretchesUpToAWhitespaceKey)
{
    // With a limit of 5, the sixth key triggers the trim. "ab cde" loses everything through the
    // space, 3 keys. "abcdef" has no whitespace to stop at, so all 6 go. "a b cd" is one key over
    // and stops at the first space, dropping 2 and keeping 4.
    const struct {
        std::vector<std::string> typed;
        std::string kept;
        int dropped;
    } cases[] = {
        {{"a", "b", " ", "c", "d", "e"}, "cde", 3},
        {{"a", "b", "c", "d", "e", "f"}, "", 6},
        {{"a", " ", "b", " ", "c", "d"}, "b cd", 2},
    };
    for (const auto& c : cases) {
        TypedBuffer buffer = bufferOf(c.typed, 5);
        EXPECT_EQ(buffer.text(), c.kept);
        EXPECT_EQ(buffer.droppedCount, c.dropped);
    }
    TypedBuffer buffer = bufferOf({"a", "b", "c", "d", "e", "f"}, 5);
    // Six keys were dropped just before, so the zero below comes from the reset; the limit
    // survives it.
    buffer.reset();
    EXPECT_EQ(buffer.droppedCount, 0);
    EXPECT_EQ(buffer.maxLength, 5);
}

TEST(TypedBuffer, WordRangesAndLayouts)
{
    TypedBuffer buffer = bufferOf({" ", "a", "b", " ", " ", "c"});
    // Indexes 1 and 2 hold "ab", 3 and 4 are spaces, 5 is "c". The end is exclusive and
    // neighbouring spaces make no empty word.
    EXPECT_EQ(buffer.wordRanges(), (std::vector<KeyRange>{{1, 3}, {5, 6}}));
    EXPECT_EQ(buffer.lastWordRange(), (KeyRange{5, 6}));
    buffer.append(key(" "));
    EXPECT_TRUE(buffer.endsWithWhitespace());
    // The trailing space at index 6 doesn't hide the last word.
    EXPECT_EQ(buffer.lastWordRange(), (KeyRange{5, 6}));
    EXPECT_EQ(TypedBuffer(10).lastWordRange(), std::nullopt);

    TypedBuffer mixed(10);
    mixed.append(key("a", -1, "en"));
    mixed.append(key("б", -1, "ru"));
    mixed.append(key("x", -1, "ru", false)); // no stroke: does not vote
    // Two layouts among the voting keys give no answer; neither does the range {2, 3} below, where
    // no key has a stroke.
    EXPECT_EQ(mixed.layoutID({0, 2}), std::nullopt);
    EXPECT_EQ(mixed.layoutID({1, 3}), "ru");
    EXPECT_EQ(mixed.layoutID({2, 3}), std::nullopt);
    EXPECT_EQ(mixed.text({1, 3}), "бx");
}

TEST(TypedBuffer, BackspaceRemovesInvisibleKeysOnTheWay)
{
    TypedBuffer buffer = bufferOf({"a", "b"});
    // An empty key with length 0 sits after "b". One backspace has to pass it and still take the
    // visible "b", as the user would see it.
    buffer.append(key("", 0));
    buffer.backspace();
    EXPECT_EQ(buffer.text(), "a");

    TypedBuffer dead(10);
    dead.append(key("x"));
    dead.appendDeadKeyPair({39, false, false}, KeyStroke{14, false, false}, false, "é", "L");
    ASSERT_EQ(dead.keys.size(), 3u);
    dead.backspace();
    EXPECT_EQ(dead.text(), "x");

    // A backspace on an empty buffer does nothing.
    TypedBuffer empty(10);
    empty.backspace();
    EXPECT_TRUE(empty.isEmpty());
}

TEST(TypedBuffer, DeadKeyPairs)
{
    // A pair always becomes two keys, whatever the composition gave. With a space, the accent goes
    // to the dead key; with a two-character result such as "'q", the text is split between them;
    // with a real composition such as "é", the dead key is left empty and the second key holds the
    // text.
    const struct {
        bool isSpace;
        std::string composed;
        std::string deadText;
        int deadLength;
        std::string nextText;
        int nextLength;
    } cases[] = {
        {true, "'", "'", 1, " ", 0}, // the bare accent
        {true, "' ", "'", 1, " ", 1}, // the composition left a space too
        {false, "'q", "'", 1, "q", 1}, // no composition
        {false, "é", "", 0, "é", 1},
        {false, "", "", 0, "", 0},
    };
    for (const auto& c : cases) {
        TypedBuffer buffer(10);
        // The stroke differs with isSpace, but the flag is passed separately as well.
        std::optional<KeyStroke> next = KeyStroke{c.isSpace ? uint16_t(49) : uint16_t(12), false, false};
        buffer.appendDeadKeyPair({39, false, false}, next, c.isSpace, c.composed, "intl");
        ASSERT_EQ(buffer.keys.size(), 2u) << c.composed;
        EXPECT_EQ(buffer.keys[0].text, c.deadText) << c.composed;
        EXPECT_EQ(buffer.keys[0].screenLength, c.deadLength) << c.composed;
        EXPECT_EQ(buffer.keys[1].text, c.nextText) << c.composed;
        EXPECT_EQ(buffer.keys[1].screenLength, c.nextLength) << c.composed;
        EXPECT_EQ(buffer.keys[1].layoutID, "intl");
    }
}

TEST(TypedBuffer, KeysProducingMatchAtKeyBoundariesFromTheBack)
{
    TypedBuffer buffer(300);
    // "cat" occurs twice, inside "concatenate" at indexes 3 to 5 and as the last word at 12 to 14;
    // the search runs from the back.
    for (const char* c : {"c", "o", "n", "c", "a", "t", "e", "n", "a", "t", "e", " ", "c", "a", "t"})
        buffer.append(key(c));
    auto found = buffer.keysProducing("cat");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 3u);
    EXPECT_EQ(buffer.keysProducing(""), std::nullopt);
    EXPECT_EQ(buffer.keysProducing("dog"), std::nullopt);

    TypedBuffer pasted(10);
    // One key holding the whole word. "cat" lies inside it, and a key can't be cut, so only the
    // full text matches.
    pasted.append(key("concatenate"));
    EXPECT_EQ(pasted.keysProducing("cat"), std::nullopt);
    EXPECT_TRUE(pasted.keysProducing("concatenate"));

    // A dead key in front of its composition comes along.
    TypedBuffer dead(10);
    dead.append(key("x"));
    dead.appendDeadKeyPair({39, false, false}, KeyStroke{14, false, false}, false, "é", "L");
    auto withDead = dead.keysProducing("é");
    ASSERT_TRUE(withDead);
    EXPECT_EQ(withDead->size(), 2u);
}

TEST(TypedBuffer, ScreenTextLengthMarkAndReplace)
{
    TypedBuffer buffer(10);
    buffer.append(key("a"));
    // "b" has text but length 0, so screenText skips it: "acd", with 2 characters from index 1 on.
    buffer.append(key("b", 0));
    buffer.append(key("cd"));
    EXPECT_EQ(buffer.screenText(0), "acd");
    EXPECT_EQ(buffer.screenLength(1), 2);
    // After this "b" counts on screen, and the total goes from 3 to 4.
    buffer.markTyped(1);
    EXPECT_EQ(buffer.screenLength(0), 4);
    std::vector<TypedKey> with{key("x"), key("y"), key("z")};
    // Two keys are swapped for three, so the buffer grows; the empty replacement further down is a
    // plain removal of "y" and "z".
    buffer.replace({0, 2}, with);
    EXPECT_EQ(buffer.text(), "xyzcd");
    buffer.replace({1, 3}, {});
    EXPECT_EQ(buffer.text(), "xcd");
}

TEST(TypedBuffer, ScreenMatches)
{
    // The expected text has to end the text before the cursor, with trailing whitespace ignored,
    // the no-break space included. Blank expectations match anything. "ohi" is longer than what is
    // on screen and fails. The last row compares a precomposed é with e plus a combining accent,
    // which count as equal.
    const struct {
        const char* before;
        const char* expected;
        bool result;
    } cases[] = {
        {"say привет\u00A0", "привет", true},
        {"anything", "", true},
        {"anything", "  ", true},
        {"say hello", "привет", false},
        {"hi", "ohi", false},
        {"caf\u00E9 ", "cafe\u0301", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypedBuffer::screenMatches(c.before, c.expected), c.result)
            << c.before << "|" << c.expected;
}
