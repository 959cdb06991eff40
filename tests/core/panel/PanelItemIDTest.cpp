/*
 * Covers the string keys of panel items: parsing a key into an id, writing an id as a key, and
 * which ids may be pinned or remembered. Parsing never fails here, because a key that fits no rule
 * becomes a dynamic id holding the whole string. Ids that can be remembered must survive being
 * written and read back, and the tests check that apart from the two one-way tables. UUID payloads
 * are compared without regard to case, so two spellings of one UUID are one id.
 */
#include "core/panel/PanelItemID.h"

#include <gtest/gtest.h>

#include <unordered_set>

using lexora::PanelItemID;
using Case = PanelItemID::Case;
using Variant = PanelItemID::CalculatorVariant;

namespace {

// The same UUID in both cases; the constants below are built from it, and the spaced one adds a
// trailing space that makes it invalid.
constexpr const char* kUpper = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kLower = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kAIUpper = "ai.0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kAILower = "ai.0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kAISpaced = "ai.0F8FAD5B-D9CB-469F-A165-70867728950E ";
constexpr const char* kSnippetUpper = "snip.0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kSnippetLower = "snip.0f8fad5b-d9cb-469f-a165-70867728950e";

// Used in both directions: the reading test goes from key to id, the writing test from id to key.
struct KeyCase {
    std::string key;
    PanelItemID id;
};

} // namespace

TEST(PanelItemID, ReadsKeysByTheRulesInOrder)
{
    // A prefix is not enough: "ai." and "snip." need a valid UUID after them, "tr." needs a
    // non-empty payload, and "calc." needs an exact variant name. On failure the dynamic id keeps
    // the full key, prefix included. "calc:" is the exception and accepts an empty expression.
    // Fixed names such as "stats" match exactly, so another case or a leading space makes them
    // dynamic.
    const KeyCase cases[] = {
        {kAIUpper, PanelItemID::aiAction(kUpper)},
        {kAILower, PanelItemID::aiAction(kUpper)},
        {kSnippetLower, PanelItemID::snippet(kUpper)},
        {"ai.x", PanelItemID::dynamic("ai.x")},
        {"ai.", PanelItemID::dynamic("ai.")},
        {"snip.x", PanelItemID::dynamic("snip.x")},
        {kAISpaced, PanelItemID::dynamic(kAISpaced)},
        {"tr.", PanelItemID::dynamic("tr.")},
        {"tr.x", PanelItemID::transform("x")},
        {"tr.uniqueLines", PanelItemID::transform("uniqueLines")},
        {"calc:", PanelItemID::calculation("")},
        {"calc:2+2", PanelItemID::calculation("2+2")},
        {"calc.full", PanelItemID::calculator(Variant::full)},
        {"calc.result", PanelItemID::calculator(Variant::result)},
        {"calc.expression", PanelItemID::calculator(Variant::expression)},
        {"calc.Full", PanelItemID::dynamic("calc.Full")},
        {"calc.", PanelItemID::dynamic("calc.")},
        {"stats", PanelItemID::stats()},
        {"append", PanelItemID::appendToClipboard()},
        {"plain", PanelItemID::pastePlain()},
        {"emoji", PanelItemID::emoji()},
        {"last", PanelItemID::lastResult()},
        {"free", PanelItemID::freeCommand()},
        {"Stats", PanelItemID::dynamic("Stats")},
        {" stats", PanelItemID::dynamic(" stats")},
        {"", PanelItemID::dynamic("")},
        {"open", PanelItemID::dynamic("open")},
    };
    // The key is streamed on failure, since the ids of many rows look alike.
    for (const KeyCase& c : cases)
        EXPECT_EQ(PanelItemID(c.key), c.id) << c.key;
}

TEST(PanelItemID, WritesKeys)
{
    // A lower-case UUID is written in upper case, so an action has one stored spelling. A dynamic
    // id writes its payload bare, with no prefix of its own.
    const KeyCase cases[] = {
        {kAIUpper, PanelItemID::aiAction(kLower)},
        {kSnippetUpper, PanelItemID::snippet(kUpper)},
        {"tr.uniqueLines", PanelItemID::transform("uniqueLines")},
        {"calc:", PanelItemID::calculation("")},
        {"calc:7*6", PanelItemID::calculation("7*6")},
        {"calc.expression", PanelItemID::calculator(Variant::expression)},
        {"layout", PanelItemID::dynamic("layout")},
        {"stats", PanelItemID::stats()},
        {"append", PanelItemID::appendToClipboard()},
        {"plain", PanelItemID::pastePlain()},
        {"emoji", PanelItemID::emoji()},
        {"last", PanelItemID::lastResult()},
        {"free", PanelItemID::freeCommand()},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(c.id.key(), c.key);
}

TEST(PanelItemID, EveryStorableIdReadsBackEqual)
{
    // The payload "calc:x" is written as "tr.calc:x" and has to come back as a transform, so the
    // leading prefix decides and the rest is not parsed again. The expression with spaces and a
    // non-ASCII sign must come back unchanged.
    const PanelItemID ids[] = {
        PanelItemID::aiAction(kLower),
        PanelItemID::snippet(kUpper),
        PanelItemID::transform("wrapQuotes"),
        PanelItemID::transform("calc:x"), // a payload that looks like another prefix
        PanelItemID::calculation(""),
        PanelItemID::calculation("1,5 × 2 ="),
        PanelItemID::stats(),
        PanelItemID::appendToClipboard(),
        PanelItemID::pastePlain(),
        PanelItemID::emoji(),
    };
    for (const PanelItemID& id : ids) {
        // Guards the table itself: an id that can't be remembered doesn't belong in this list.
        ASSERT_TRUE(id.isRememberable()) << id.key();
        EXPECT_EQ(PanelItemID(id.key()), id) << id.key();
    }
}

TEST(PanelItemID, PinnableAndRememberable)
{
    struct Row {
        PanelItemID id;
        bool pinnable;
        bool rememberable;
    };
    // The two flags differ in one row: a calculation can be remembered but not pinned. The
    // calculator variants, dynamic ids, the last result and the free command allow neither.
    const Row rows[] = {
        {PanelItemID::aiAction(kUpper), true, true},
        {PanelItemID::snippet(kUpper), true, true},
        {PanelItemID::transform("lowercase"), true, true},
        {PanelItemID::stats(), true, true},
        {PanelItemID::appendToClipboard(), true, true},
        {PanelItemID::pastePlain(), true, true},
        {PanelItemID::emoji(), true, true},
        {PanelItemID::calculation("2+2"), false, true},
        {PanelItemID::calculator(Variant::full), false, false},
        {PanelItemID::dynamic("open"), false, false},
        {PanelItemID::lastResult(), false, false},
        {PanelItemID::freeCommand(), false, false},
    };
    for (const Row& row : rows) {
        // Two separate checks, so a row that is wrong in both flags reports both.
        EXPECT_EQ(row.id.isPinnable(), row.pinnable) << row.id.key();
        EXPECT_EQ(row.id.isRememberable(), row.rememberable) << row.id.key();
    }
}

TEST(PanelItemID, EqualityIsCaseAndPayload)
{
    EXPECT_EQ(PanelItemID::aiAction(kLower), PanelItemID::aiAction(kUpper));
    EXPECT_NE(PanelItemID::aiAction(kUpper), PanelItemID::snippet(kUpper));
    // An equal payload is not enough: the kind has to match too, even when both payloads are empty
    // as with calculation and dynamic below.
    EXPECT_NE(PanelItemID::transform("x"), PanelItemID::dynamic("x"));
    EXPECT_NE(PanelItemID::calculator(Variant::full), PanelItemID::calculator(Variant::result));
    EXPECT_NE(PanelItemID::calculation(""), PanelItemID::dynamic(""));
    // Four ids go in, but the first two are the same action, one made from the lower-case UUID and
    // one parsed from the upper-case key. The hash has to agree with equality, or the set could
    // keep both and hold 4.
    std::unordered_set<PanelItemID> set{PanelItemID::aiAction(kLower),
        PanelItemID(std::string_view(kAIUpper)), PanelItemID::calculator(Variant::full),
        PanelItemID::calculator(Variant::result)};
    EXPECT_EQ(set.size(), 3u);
}
