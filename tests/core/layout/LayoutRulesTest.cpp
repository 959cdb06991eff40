/*
 * Checks LayoutRules, which holds per-program rules and three word lists, and answers how a given
 * program or word is to be treated. Programs are looked up by exact id and fall back to full
 * switching with the automatic method; words are compared in a normal form, with learned words
 * counting as never words. The later tests cover changes made through setRule, removeRule and
 * learn, and reading from JSON, where a bad entry is skipped so that it cannot take the good ones
 * with it.
 */
#include "core/layout/LayoutRules.h"

#include "base/Json.h"
#include <gtest/gtest.h>

using namespace lexora;

TEST(LayoutRules, DefaultAppsAreLinuxPrograms)
{
    const auto& apps = LayoutRules::defaultApps();
    // A default-constructed LayoutRules already contains the built-in program rules.
    LayoutRules rules;
    // Terminals and code editors keep the hotkey, while password stores, remote desktops and
    // virtual machines are switched off altogether.
    const std::pair<const char*, AppSwitchMode> linux[] = {
        {"org.gnome.Terminal", AppSwitchMode::manualOnly},
        {"org.kde.konsole", AppSwitchMode::manualOnly},
        {"code", AppSwitchMode::manualOnly},
        {"jetbrains-idea", AppSwitchMode::manualOnly},
        {"com.mitchellh.ghostty", AppSwitchMode::manualOnly},
        {"org.keepassxc.KeePassXC", AppSwitchMode::off},
        {"org.gnome.seahorse.Application", AppSwitchMode::off},
        {"org.kde.krdc", AppSwitchMode::off},
        {"org.remmina.Remmina", AppSwitchMode::off},
        {"virt-manager", AppSwitchMode::off},
        {"virtualbox", AppSwitchMode::off},
    };
    for (const auto& [id, mode] : linux)
        EXPECT_EQ(rules.mode(std::string(id)), mode) << id;
    for (const AppRule& rule : apps) {
        EXPECT_EQ(rule.method, ReplaceMethod::auto_);
        EXPECT_FALSE(rule.bundleID.starts_with("com.apple.")) << rule.bundleID;
        // A lookup returns the first rule with the id, so a second, differing rule for the same id
        // would come back as the wrong one and fail here.
        EXPECT_EQ(rules.rule(rule.bundleID), rule) << "one rule per program: " << rule.bundleID;
    }
    // These ids belong to programs of the other platform and must have no rule at all, not even
    // one with default values.
    for (const char* other : {"com.apple.dt.Xcode", "com.apple.keychainaccess", "com.parallels.desktop.console"})
        EXPECT_EQ(rules.rule(std::string(other)), std::nullopt) << other;
}

// Each terminal Debian packages, by the id the desktop gives its window: the desktop-file id that
// names its class, else its class. Every one is fixed by hotkey only, also under a rule the user
// kept from an earlier version; an id alike in all but case is another program.
TEST(LayoutRules, EveryTerminalIsFixedByHotkeyOnlyHoweverTheDesktopNamesIt)
{
    const char* const terminals[] = {"debian-xterm", "debian-uxterm", "rxvt-unicode", "Sakura", "org.gnome.Terminal",
        "com.gexperts.Tilix", "Xfce4-terminal", "Terminator", "Lxterminal", "org.kde.konsole", "konsole", "qterminal",
        "st-256color", "kitty", "Mate-terminal", "Guake", "Tilda", "Terminology", "foot", "Alacritty", "kgx"};
    LayoutRules builtIn;
    // This set holds a single rule under the plain id "xterm", as a stored file might, and none of
    // the built-in rules.
    LayoutRules kept({}, {}, {}, {{"xterm", "XTerm", AppSwitchMode::off, ReplaceMethod::keys}});
    for (const char* id : terminals)
        EXPECT_EQ(builtIn.mode(std::string(id)), AppSwitchMode::manualOnly) << id;
    // The window's id "debian-xterm" finds the rule stored as "xterm", and that rule is returned
    // unchanged, with its own id and its mode off.
    EXPECT_EQ(kept.rule(std::string("debian-xterm")),
        (AppRule{"xterm", "XTerm", AppSwitchMode::off, ReplaceMethod::keys}));
    // The terminal modes come from the rules in the set, not from a fixed list: without the
    // built-in rules this id gets the default mode.
    EXPECT_EQ(kept.mode(std::string("Terminator")), AppSwitchMode::full);
    EXPECT_EQ(builtIn.mode(std::string("XTERM")), AppSwitchMode::full);
}

// Rules of the other platform that earlier versions built in and stored with the user's own go
// when read; the user's rules, and a built-in one the user changed, stay.
TEST(LayoutRules, StoredForeignDefaultsAreDroppedAndTheUsersRulesKept)
{
    // The first and third entries match former built-in rules and are dropped. The fourth has an
    // id from the same group but its mode is full, which marks it as changed by the user, so it
    // stays.
    LayoutRules stored = LayoutRules::fromJson(*base::parseJson(R"({"apps": [
        {"bundleID": "com.apple.dt.Xcode", "name": "Xcode", "mode": "manualOnly", "method": "auto"},
        {"bundleID": "org.example.Notes", "name": "Заметки", "mode": "off", "method": "keys"},
        {"bundleID": "com.apple.keychainaccess", "name": "Связка ключей", "mode": "off", "method": "auto"},
        {"bundleID": "com.parallels.desktop.console", "name": "Parallels Desktop", "mode": "full", "method": "auto"},
        {"bundleID": "org.gnome.Terminal", "name": "Терминал", "mode": "manualOnly", "method": "auto"}]})"));
    // The kept rules stay in their stored order, and the other built-in rules are not merged in.
    EXPECT_EQ(stored.apps,
        (std::vector<AppRule>{{"org.example.Notes", "Заметки", AppSwitchMode::off, ReplaceMethod::keys},
            {"com.parallels.desktop.console", "Parallels Desktop", AppSwitchMode::full, ReplaceMethod::auto_},
            {"org.gnome.Terminal", "Терминал", AppSwitchMode::manualOnly, ReplaceMethod::auto_}}));
}

TEST(LayoutRules, ModeAndMethodWithoutARule)
{
    LayoutRules rules;
    // No id means the program is unknown, which is treated like a program without a rule.
    EXPECT_EQ(rules.mode(std::nullopt), AppSwitchMode::full);
    EXPECT_EQ(rules.mode(std::string("org.example.Editor")), AppSwitchMode::full);
    EXPECT_EQ(rules.method(std::nullopt), ReplaceMethod::auto_);
    EXPECT_EQ(rules.rule(std::nullopt), std::nullopt);
    EXPECT_EQ(rules.mode(std::string("ORG.GNOME.TERMINAL")), AppSwitchMode::full); // exact match only
}

TEST(LayoutRules, SetRuleReplacesTheFirstAndRemoveRuleRemovesAll)
{
    // The id "x" appears twice on purpose, to show which of the duplicates each call touches.
    LayoutRules rules({}, {}, {},
        {{"x", "One", AppSwitchMode::off, ReplaceMethod::keys},
            {"y", "Y", AppSwitchMode::full, ReplaceMethod::auto_},
            {"x", "Two", AppSwitchMode::full, ReplaceMethod::clipboard}});
    // Only the first "x" is overwritten, in place. The second keeps its name but has no effect,
    // since lookups stop at the first.
    rules.setRule({"x", "New", AppSwitchMode::manualOnly, ReplaceMethod::unicode});
    EXPECT_EQ(rules.apps[0].name, "New");
    EXPECT_EQ(rules.apps[2].name, "Two");
    EXPECT_EQ(rules.method(std::string("x")), ReplaceMethod::unicode);
    // An unknown id is appended at the end.
    rules.setRule({"z", "Z", AppSwitchMode::off, ReplaceMethod::auto_});
    EXPECT_EQ(rules.apps.back().bundleID, "z");
    // Both "x" rules must go: if only the first were removed, the shadowed "Two" would take
    // effect. Four rules shrink to "y" and "z", in the same order.
    rules.removeRule("x");
    ASSERT_EQ(rules.apps.size(), 2u);
    EXPECT_EQ(rules.apps[0].bundleID, "y");
    EXPECT_EQ(rules.apps[1].bundleID, "z");
}

TEST(LayoutRules, WordsMatchInNormalForm)
{
    // The arguments are the never words, the always words, the learned words and the program
    // rules.
    LayoutRules rules({"Ёжик", "don\u2019t"}, {"ПРИВЕТ"}, {"learned"}, {});
    const struct {
        const char* word;
        bool never;
        bool always;
    } cases[] = {
        {"ежик", true, false},
        {"ЁЖИК", true, false},
        {"don't", true, false},
        {"LEARNED", true, false},
        {"привет", false, true},
        {"other", false, false},
    };
    // The matcher has to give the same verdicts as isNever on the rules themselves, so both are
    // asked for each word.
    LayoutRules::Matcher matcher = rules.matcher();
    for (const auto& c : cases) {
        EXPECT_EQ(rules.isNever(c.word), c.never) << c.word;
        EXPECT_EQ(matcher.isNever(c.word), c.never) << c.word;
        EXPECT_EQ(rules.isAlways(c.word), c.always) << c.word;
    }
    // The same pairs with the sides swapped: the stored word is normalized as well as the one
    // asked about, so either spelling may be in the list.
    LayoutRules reverse({"don't", "ежик"}, {}, {}, {});
    EXPECT_TRUE(reverse.isNever("don\u2019t"));
    EXPECT_TRUE(reverse.isNever("ёжик"));
}

TEST(LayoutRules, LearnStoresTheCoreOnceAndKeepsTheLast500)
{
    LayoutRules rules({"never"}, {}, {}, {});
    // Nothing is left once the punctuation is stripped, so no empty word is stored.
    rules.learn("...");
    EXPECT_TRUE(rules.learnedWords.empty());
    rules.learn("Word,");
    // The comma is cut off, but the case is stored as typed; folding happens only when words are
    // compared.
    EXPECT_EQ(rules.learnedWords, std::vector<std::string>{"Word"});
    // "WORD" equals the stored "Word" in normal form, and "Never!" is covered by the never words,
    // so neither adds an entry.
    rules.learn("WORD");
    rules.learn("Never!");
    EXPECT_EQ(rules.learnedWords.size(), 1u);

    LayoutRules many({}, {}, {}, {});
    for (int i = 0; i < 501; ++i) {
        std::string word = "w";
        // Writes i in base 26 with the lowest digit first, which gives each i its own word: 0
        // gives "wx", 1 gives "wbx" and 26 gives "wabx". Repeated words would not be stored, and
        // the limit would not be reached.
        for (int n = i; n > 0; n /= 26)
            word += static_cast<char>('a' + n % 26);
        many.learn(word + "x");
    }
    ASSERT_EQ(many.learnedWords.size(), LayoutRules::learnedLimit);
    // The 501st word pushes out the oldest one, so the list now starts with the word for i = 1.
    EXPECT_EQ(many.learnedWords.front(), "wbx"); // the first learned word ("wx") is gone
}

TEST(LayoutRules, JsonRoundTrip)
{
    LayoutRules rules;
    // Goes through actual JSON text, so writing and parsing are covered too; the custom rules
    // below pass only through the JSON value.
    EXPECT_EQ(LayoutRules::fromJson(*base::parseJson(base::dumpJson(rules.toJson()))), rules);
    LayoutRules custom({"a"}, {"b"}, {"c"}, {{"x", "X", AppSwitchMode::off, ReplaceMethod::clipboard}});
    EXPECT_EQ(LayoutRules::fromJson(custom.toJson()), custom);
    // A root that is not an object throws, unlike a bad entry inside it, which is skipped.
    EXPECT_THROW(LayoutRules::fromJson(base::Json::array()), SettingsDecodeError);
}

// One malformed stored entry must not destroy the others: the runtime writes the rules back
// after every change, so a fallback would lose them for good.
TEST(LayoutRules, MalformedEntriesAreSkippedAndTheRestKept)
{
    auto decode = [](const char* text) { return LayoutRules::fromJson(*base::parseJson(text)); };
    const auto& defaults = LayoutRules::defaultApps();

    // An empty list is a valid choice, that of a user who removed every rule, and must not bring
    // the defaults back. A missing, null or wrongly typed list does.
    EXPECT_TRUE(decode(R"({"apps": []})").apps.empty());
    EXPECT_EQ(decode("{}").apps, defaults);
    EXPECT_EQ(decode(R"({"apps": null})").apps, defaults);
    EXPECT_EQ(decode(R"({"apps": {"bundleID": "x"}})").apps, defaults);

    // "b" lacks its method, "c" has an unknown mode and 42 is no object, so each is skipped alone.
    // "d" comes last to show that reading goes on after the bad ones.
    LayoutRules mixed = decode(R"({"apps": [
        {"bundleID": "a", "name": "A", "mode": "off", "method": "keys"},
        {"bundleID": "b", "name": "B", "mode": "off"},
        {"bundleID": "c", "name": "C", "mode": "sometimes", "method": "auto"},
        42,
        {"bundleID": "d", "name": "D", "mode": "manualOnly", "method": "auto"}]})");
    ASSERT_EQ(mixed.apps.size(), 2u);
    EXPECT_EQ(mixed.apps[0].bundleID, "a");
    EXPECT_EQ(mixed.apps[1].bundleID, "d");

    // A non-empty list without a single well-formed rule falls back to the built-in rules.
    EXPECT_EQ(decode(R"({"apps": [{"bundleID": "b"}, 1]})").apps, defaults);

    // Entries that are not strings are dropped from a word list one by one, while a list that is
    // not an array at all reads as empty.
    LayoutRules words = decode(R"({"neverWords": ["a", 1, null, "b"], "alwaysWords": "x",
                                   "learnedWords": ["c", {"w": 1}]})");
    EXPECT_EQ(words.neverWords, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(words.alwaysWords.empty());
    EXPECT_EQ(words.learnedWords, std::vector<std::string>{"c"});
}
