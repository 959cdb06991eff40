/*
 * Pins the JSON form of the switcher settings: key names, defaults, enum spellings and the
 * handling of bad values. Settings go out through toJson and come back through fromJson, and whole
 * objects are compared, so a field lost on the way shows up as an inequality. Decoding is tolerant
 * per key but strict about the root, which has to be an object. Literal JSON stands beside the
 * round trips because a round trip alone can't notice a key renamed on both sides.
 */
#include "core/layout/SwitcherSettings.h"

#include "core/layout/SwitcherEnumJson.h"

#include <gtest/gtest.h>

using namespace lexora;

TEST(SwitcherSettings, DefaultsSurviveARoundTrip)
{
    SwitcherSettings defaults;
    base::Json json = defaults.toJson();
    // There are 21 keys in all; an unset optional is omitted, not written as null.
    EXPECT_EQ(json.size(), 19u); // both optional layout ids left out
    EXPECT_FALSE(json.contains("latinLayoutID"));
    EXPECT_FALSE(json.contains("otherLayoutID"));
    // Goes through real text, so dumping and parsing are covered too; the custom settings below
    // skip that step.
    EXPECT_EQ(SwitcherSettings::fromJson(*base::parseJson(base::dumpJson(json))), defaults);

    SwitcherSettings custom;
    custom.sensitivity = SwitcherSensitivity::bold;
    custom.latinLayoutID = "com.apple.keylayout.US";
    custom.manualScope = ManualScope::smartTail;
    custom.keyDelayMs = 7;
    EXPECT_EQ(SwitcherSettings::fromJson(custom.toJson()), custom);
}

TEST(SwitcherSettings, DecodesKeyByKey)
{
    // parseJson's result is dereferenced unchecked, so the text has to be valid JSON even where
    // decoding is expected to throw.
    auto decode = [](const char* text) { return SwitcherSettings::fromJson(*base::parseJson(text)); };
    EXPECT_EQ(decode("{}"), SwitcherSettings());
    EXPECT_EQ(decode(R"({"unknown": 1, "other": "x"})"), SwitcherSettings());

    // Mixes good and bad values in one object to show that a bad key falls back to its own default
    // and leaves its neighbours alone. autoEnabled, minWordLength and altScope are valid and
    // differ from their defaults, so they prove that decoding went on.
    SwitcherSettings s = decode(R"({"sensitivity": "reckless", "autoEnabled": false, "minWordLength": 5,
                                    "keyDelayMs": "3", "latinLayoutID": null, "otherLayoutID": 4,
                                    "altScope": "smartTail", "warnSound": "yes"})");
    EXPECT_EQ(s.sensitivity, SwitcherSensitivity::cautious);
    EXPECT_FALSE(s.autoEnabled);
    EXPECT_EQ(s.minWordLength, 5);
    // The string "3" is not converted to a number; the default of 1 stays.
    EXPECT_EQ(s.keyDelayMs, 1);
    // null and a value of the wrong type both leave an optional id unset.
    EXPECT_EQ(s.latinLayoutID, std::nullopt);
    EXPECT_EQ(s.otherLayoutID, std::nullopt);
    EXPECT_EQ(s.altScope, ManualScope::smartTail);
    EXPECT_FALSE(s.warnSound);
    EXPECT_EQ(decode(R"({"minWordLength": "5"})").minWordLength, 3);

    // A root that is not an object has no keys to fall back on one by one, so it is an error,
    // unlike "{}", which gives the defaults.
    EXPECT_THROW(decode("[]"), SettingsDecodeError);
    EXPECT_THROW(decode("null"), SettingsDecodeError);
}

TEST(SwitcherSettings, EnumerationsHaveRawValuesTitlesAndOrder)
{
    // The order matters here, not just the members: the vector comparison fails if two cases swap
    // places.
    EXPECT_EQ(allCases<SwitcherSensitivity>(),
        (std::vector{SwitcherSensitivity::cautious, SwitcherSensitivity::normal, SwitcherSensitivity::bold}));
    EXPECT_EQ(allCases<ReplaceMethod>().size(), 4u);
    // The underscore is needed in C++ because auto is a keyword; it must not reach the stored
    // value.
    EXPECT_EQ(rawValue(ReplaceMethod::auto_), "auto");
    EXPECT_EQ(id(ManualScope::allRecent), "allRecent");
    EXPECT_EQ(title(AppSwitchMode::full), "Авто + вручную");
    EXPECT_EQ(title(RepeatBehavior::nextLayout), "Следующая раскладка по кругу");
    EXPECT_EQ(fromRawValue<SwitcherSensitivity>("bold"), SwitcherSensitivity::bold);
    // Matching is case-sensitive, and an unknown spelling gives nullopt, leaving the fallback to
    // the caller.
    EXPECT_EQ(fromRawValue<SwitcherSensitivity>("Bold"), std::nullopt);
    EXPECT_EQ(enumFromJson<AutoAction>(base::Json("warn")), AutoAction::warn);
    EXPECT_EQ(enumFromJson<AutoAction>(base::Json(1)), std::nullopt);
}

// The keys are stored in the user's database: each one must keep its name and its default, and
// decode on its own.
TEST(SwitcherSettings, EveryFieldHasItsStoredKeyAndDefault)
{
    // Written out by hand, so changing a default or renaming a key in the settings fails here.
    const base::Json defaults = *base::parseJson(R"({
        "autoEnabled": true, "autoAction": "correct", "warnShowsHint": true, "warnSound": false,
        "sensitivity": "cautious", "minWordLength": 3, "fixShortWords": true,
        "manualScope": "lastWord", "altScope": "allRecent", "repeatBehavior": "revert",
        "selectAfterConversion": false, "switchSystemLayout": true, "playSound": false,
        "showHUD": false, "undoWithBackspace": true, "learnFromUndo": true, "idleResetSeconds": 30,
        "keyDelayMs": 1, "useSystemSpellChecker": true})");
    EXPECT_EQ(SwitcherSettings().toJson(), defaults);

    // Every field gets a value other than its default. A new field needs a line here as well, or
    // the loop below won't cover it.
    SwitcherSettings changed;
    changed.autoEnabled = false;
    changed.autoAction = AutoAction::warn;
    changed.warnShowsHint = false;
    changed.warnSound = true;
    changed.sensitivity = SwitcherSensitivity::normal;
    changed.minWordLength = 4;
    changed.fixShortWords = false;
    changed.manualScope = ManualScope::smartTail;
    changed.altScope = ManualScope::lastWord;
    changed.repeatBehavior = RepeatBehavior::nextLayout;
    changed.selectAfterConversion = true;
    changed.switchSystemLayout = false;
    changed.playSound = true;
    changed.showHUD = true;
    changed.undoWithBackspace = false;
    changed.learnFromUndo = false;
    changed.idleResetSeconds = 45;
    changed.latinLayoutID = "com.apple.keylayout.US";
    changed.otherLayoutID = "com.apple.keylayout.Russian";
    changed.keyDelayMs = 6;
    changed.useSystemSpellChecker = false;
    const base::Json stored = changed.toJson();
    // The 19 keys of the defaults plus the two layout ids, which are now set. A fatal check, since
    // the loop would pass over a missing key in silence.
    ASSERT_EQ(stored.size(), 21u);

    // Each key alone moves its own field away from the default.
    for (const auto& [key, value] : stored.items()) {
        // Decodes an object holding one key, for example {"minWordLength": 4}. Differing from the
        // defaults proves the key was read, and writing it back proves it landed in the field of
        // that name.
        SwitcherSettings one = SwitcherSettings::fromJson(base::Json{{key, value}});
        EXPECT_NE(one, SwitcherSettings()) << key;
        EXPECT_EQ(one.toJson().at(key), value) << key;
    }
    // The loop takes its key names from toJson, so this literal is what ties fromJson to the
    // stored spelling of the non-default values.
    EXPECT_EQ(SwitcherSettings::fromJson(*base::parseJson(R"({
        "autoEnabled": false, "autoAction": "warn", "warnShowsHint": false, "warnSound": true,
        "sensitivity": "normal", "minWordLength": 4, "fixShortWords": false,
        "manualScope": "smartTail", "altScope": "lastWord", "repeatBehavior": "nextLayout",
        "selectAfterConversion": true, "switchSystemLayout": false, "playSound": true,
        "showHUD": true, "undoWithBackspace": false, "learnFromUndo": false, "idleResetSeconds": 45,
        "latinLayoutID": "com.apple.keylayout.US", "otherLayoutID": "com.apple.keylayout.Russian",
        "keyDelayMs": 6, "useSystemSpellChecker": false})")),
        changed);
}
