/*
 * Checks keyboard layouts in both directions: from a key stroke to the text it types, and from a
 * text back to the stroke. Most tests read the shared built-in layouts. Where a rule needs an
 * unusual map, the test builds a small layout from a plain and a shifted key map. The last tests
 * cover the values passed around with layouts, namely strokes in JSON and typed keys.
 */
#include "base/Json.h"
#include "core/layout/KeyLayout.h"
#include "core/layout/BuiltinLayouts.h"
#include "core/layout/TypedKey.h"

#include <gtest/gtest.h>

#include <thread>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;

TEST(KeyLayout, BuiltinLayoutsHaveTheirIdsNamesAndLanguages)
{
    struct Case {
        const KeyLayout& layout;
        const char* id;
        const char* name;
        const char* language;
        LayoutScript script;
    };
    const Case cases[] = {
        {B::us(), "com.apple.keylayout.US", "U.S.", "en", LayoutScript::latin},
        {B::usInternationalPC(), "com.apple.keylayout.USInternational-PC", "U.S. International \u2013 PC",
            "en", LayoutScript::latin},
        {B::russian(), "com.apple.keylayout.Russian", "Russian", "ru", LayoutScript::cyrillic},
        {B::russianPC(), "com.apple.keylayout.RussianWin", "Russian \u2013 PC", "ru", LayoutScript::cyrillic},
        {B::ukrainian(), "com.apple.keylayout.Ukrainian-PC", "Ukrainian", "uk", LayoutScript::cyrillic},
    };
    // The id is printed only with the script check, since a script value alone would not tell
    // which row failed.
    for (const Case& c : cases) {
        EXPECT_EQ(c.layout.id(), c.id);
        EXPECT_EQ(c.layout.name(), c.name);
        EXPECT_EQ(c.layout.language(), c.language);
        EXPECT_EQ(c.layout.script(), c.script) << c.id;
    }
    // 26 letters, counted once in lower and once in upper case; digits and punctuation are not
    // letters.
    EXPECT_EQ(B::us().letters().size(), 52u);
}

TEST(KeyLayout, ReverseMapPrefersPlainKeysAndLowerKeyCodes)
{
    // The three fields are key code, Shift and Caps Lock. A capital could be typed with either
    // modifier, and the reverse map answers with Shift.
    EXPECT_EQ(B::us().stroke("A"), (KeyStroke{0, true, false}));
    EXPECT_EQ(B::us().stroke("a"), (KeyStroke{0, false, false}));
    // ё is on the ISO key too, which ANSI keyboards lack: the key left of 1 types it.
    EXPECT_EQ(B::russianPC().stroke("ё"), (KeyStroke{50, false, false}));
    EXPECT_EQ(B::ukrainian().stroke("\u02BC"), (KeyStroke{42, false, false}));
    EXPECT_EQ(B::ukrainian().stroke("ґ"), (KeyStroke{50, false, false}));
    // No built-in layout maps the space or key 36, the one that types a newline, so callers need
    // their own way to carry whitespace through a conversion.
    for (const KeyLayout& layout : B::all()) {
        EXPECT_FALSE(layout.canType(" ")) << layout.id();
        EXPECT_EQ(layout.character({36, false, false}), std::nullopt);
    }
    EXPECT_EQ(B::us().stroke("€"), std::nullopt);
}

TEST(KeyLayout, CharacterOfAStroke)
{
    // Caps Lock acts on letters alone: key 18 still gives "1" with it, while Shift gives "!".
    const struct {
        KeyStroke stroke;
        const char* text;
    } cases[] = {
        {{0, false, true}, "A"}, // Caps Lock upper-cases a letter
        {{0, true, true}, "A"}, // with Shift too: the shifted entry unchanged
        {{18, false, true}, "1"}, // not a letter
        {{18, true, false}, "!"},
        {{50, false, false}, "`"},
        {{10, false, false}, "§"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(B::us().character(c.stroke), c.text) << c.stroke.keyCode;
    // The upper-casing is not limited to ASCII: key 14 gives a Cyrillic capital too.
    EXPECT_EQ(B::russian().character({14, false, true}), "У");
}

TEST(KeyLayout, MultiCharacterEntriesAreTypedButNotReversed)
{
    // Key 0 types two characters at once. No single character leads back to that key, so the entry
    // stays out of the reverse map and the letter set, though the forward lookup returns it whole.
    // The empty language list gives a layout without a language.
    KeyLayout layout(
        "test.accent", "Accent", {}, KeyLayout::KeyMap{{0, "´e"}, {1, "x"}}, KeyLayout::KeyMap{});
    EXPECT_EQ(layout.character({0, false, false}), "´e");
    EXPECT_FALSE(layout.canType("´e"));
    EXPECT_FALSE(layout.hasLetter("e"));
    EXPECT_TRUE(layout.hasLetter("x"));
    EXPECT_EQ(layout.language(), std::nullopt);
}

TEST(KeyLayout, CanonicallyEquivalentCharactersShareAKey)
{
    // The map holds the composed é and the lookups use e plus U+0301, so both sides must be
    // brought to one form before they are compared.
    KeyLayout layout("test.e", "E", {"fr"}, KeyLayout::KeyMap{{0, "é"}}, KeyLayout::KeyMap{});
    EXPECT_EQ(layout.stroke("e\u0301"), (KeyStroke{0, false, false}));
    EXPECT_TRUE(layout.hasLetter("e\u0301"));
}

TEST(KeyLayout, DeadKeysIgnoreCapsLock)
{
    const KeyLayout& intl = B::usInternationalPC();
    // Whether a key is dead depends on Shift but not on Caps Lock: key 22 is dead only when
    // shifted, key 39 also with Caps Lock on.
    EXPECT_TRUE(intl.isDeadKey({39, false, true}));
    EXPECT_TRUE(intl.isDeadKey({22, true, false}));
    EXPECT_FALSE(intl.isDeadKey({22, false, false}));
    EXPECT_FALSE(B::us().isDeadKey({39, false, false}));
    // Dead keys are kept apart from the key map, so comparing plain entries cannot tell these two
    // layouts apart.
    EXPECT_EQ(intl.plain(), B::us().plain());
}

TEST(KeyLayout, ScriptCountsLatinAndCyrillicLetters)
{
    // Makes a layout with one key for each character. The split knows one-byte and two-byte UTF-8
    // sequences only, which covers ASCII and the Cyrillic used here; a longer sequence would be
    // cut in the middle.
    auto layoutOf = [](const std::string& letters) {
        std::vector<std::string> plain;
        size_t offset = 0;
        while (offset < letters.size()) {
            size_t len = (static_cast<unsigned char>(letters[offset]) < 0x80) ? 1 : 2;
            plain.push_back(letters.substr(offset, len));
            offset += len;
        }
        return KeyLayout("test", "Test", {}, plain, {});
    };
    // A script needs more than 20 letters to count: 20 give other, 21 give latin, and the 21
    // Cyrillic letters below give cyrillic. When both scripts pass the bound, the test expects
    // Latin.
    EXPECT_EQ(layoutOf("abcdefghijklmnopqrst").script(), LayoutScript::other); // exactly 20
    EXPECT_EQ(layoutOf("abcdefghijklmnopqrstu").script(), LayoutScript::latin);
    EXPECT_EQ(layoutOf("abcdefghijklmnopqrstuvwxyzABCD"
                       "абвгдежзийклмнопрстуфхцчшщъыь")
                  .script(),
        LayoutScript::latin); // 30 and 30
    EXPECT_EQ(layoutOf("абвгдежзийклмнопрстуф").script(), LayoutScript::cyrillic);
}

TEST(KeyLayout, EqualityAndHashAreById)
{
    // Name, language and keys all differ, yet the layouts are equal because the id is. The hashes
    // must then agree as well, or hashed containers would treat them as two keys.
    KeyLayout a("same", "A", {"en"}, KeyLayout::KeyMap{{0, "a"}}, {});
    KeyLayout b("same", "B", {"ru"}, KeyLayout::KeyMap{{0, "ф"}}, {});
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<KeyLayout>{}(a), std::hash<KeyLayout>{}(b));
    EXPECT_NE(a, B::us());
}

TEST(KeyLayout, ScriptJsonRejectsUnknownStrings)
{
    EXPECT_EQ(toJson(LayoutScript::cyrillic), "cyrillic");
    EXPECT_EQ(layoutScriptFromJson("latin"), LayoutScript::latin);
    // Matching is case-sensitive, and a value of another JSON type gives no script instead of an
    // exception.
    EXPECT_EQ(layoutScriptFromJson("Latin"), std::nullopt);
    EXPECT_EQ(layoutScriptFromJson(3), std::nullopt);
}

TEST(KeyLayout, BuiltinLayoutsAreBuiltOnceAcrossThreads)
{
    // Each thread writes its own slot and the slots are read only after the joins, so the array
    // needs no lock. Equal addresses show that all threads got the same object.
    const KeyLayout* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &B::ukrainian(); });
    for (auto& t : threads)
        t.join();
    for (auto* p : seen)
        EXPECT_EQ(p, seen[0]);
}

TEST(KeyStroke, JsonRequiresAllThreeKeys)
{
    KeyStroke stroke{12, true, false};
    EXPECT_EQ(KeyStroke::fromJson(stroke.toJson()), stroke);
    // A missing capsLock does not default to false, and a key code given as a string is not
    // converted to a number.
    EXPECT_EQ(KeyStroke::fromJson(base::Json{{"keyCode", 1}, {"shift", true}}), std::nullopt);
    EXPECT_EQ(KeyStroke::fromJson(base::Json{{"keyCode", "1"}, {"shift", true}, {"capsLock", false}}),
        std::nullopt);
}

TEST(TypedKey, ScreenLengthAndWhitespace)
{
    // Length counts characters as seen: е with its combining mark is one, so three code points
    // give 2. A fourth argument replaces the computed length, even with 0.
    EXPECT_EQ(TypedKey(std::nullopt, "е\u0308ж", "x").screenLength, 2);
    EXPECT_EQ(TypedKey(std::nullopt, "ab", "x", 0).screenLength, 0);
    EXPECT_TRUE(TypedKey(std::nullopt, " \t", "x").isWhitespace());
    EXPECT_TRUE(TypedKey(std::nullopt, "\u00A0", "x").isWhitespace());
    // An empty text has no character that could be whitespace, so it does not count as such.
    EXPECT_FALSE(TypedKey(std::nullopt, "", "x").isWhitespace());
    EXPECT_FALSE(TypedKey(std::nullopt, " a", "x").isWhitespace());
    // Texts compare by canonical equivalence, but a key with a stroke never equals one without,
    // even when both typed the same text.
    EXPECT_EQ(TypedKey(std::nullopt, "é", "x", 1), TypedKey(std::nullopt, "e\u0301", "x", 1));
    EXPECT_NE(TypedKey(KeyStroke{1, false, false}, "a", "x"), TypedKey(std::nullopt, "a", "x"));
}
