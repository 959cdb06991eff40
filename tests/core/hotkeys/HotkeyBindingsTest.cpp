/*
 * Checks how hotkey bindings are stored, read back and edited, and how targets turn into text
 * keys. Bindings are a map from such a key to a list of hotkeys. Reading drops hotkeys it cannot
 * understand but keeps keys that name no known target, and the calls that work with targets pass
 * over those keys. Stored text, the raw map and the calls by target therefore give different views
 * of the same bindings, and the tests move between them.
 */
#include "base/Json.h"
#include "core/hotkeys/HotkeyBindings.h"

#include "core/actions/AIAction.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

const std::string kActionID = "0F0E0D0C-0B0A-4908-8706-050403020100";
const HotkeyModifiers kControlOption{HotkeyModifiers::control | HotkeyModifiers::option};

// A refused text is reported together with the text itself, and empty bindings are returned so
// that the caller's own comparison still runs.
HotkeyBindings decodeBindings(const std::string& text)
{
    auto json = base::parseJson(text);
    EXPECT_TRUE(json) << text;
    auto bindings = HotkeyBindings::fromJson(*json);
    EXPECT_TRUE(bindings) << text;
    return bindings.value_or(HotkeyBindings{});
}

} // namespace

TEST(HotkeyBindings, DefaultsWriteTheStoredForm)
{
    // The JSON is compared with written-out text because a round trip alone would still pass if
    // writing and reading changed together, and bindings saved earlier would no longer load.
    base::Json json = HotkeyBindings::defaults().toJson();
    EXPECT_EQ(json["map"]["panel"], base::parseJson(R"([{"tap":{"_0":"rightOption"}}])").value());
    EXPECT_EQ(json["map"]["emoji"], base::parseJson(R"([{"combo":{"keyCode":14,"modifiers":6}}])").value());
    EXPECT_EQ(HotkeyBindings::defaults().hotkeys(HotkeyTarget::action(AIAction::translateID)),
        std::vector<Hotkey>{Hotkey::combo(17, kControlOption)});
    EXPECT_EQ(HotkeyBindings::defaults().hotkeys(HotkeyTarget::action(AIAction::fixID)),
        std::vector<Hotkey>{Hotkey::combo(3, kControlOption)});
    EXPECT_EQ(HotkeyBindings::fromJson(json), HotkeyBindings::defaults());
}

TEST(HotkeyBindings, DecodesStoredTexts)
{
    struct Case {
        const char* name;
        const char* text;
        std::map<std::string, std::vector<Hotkey>> expected;
    };
    // Damage stays local: a bad hotkey is dropped and its neighbours remain. When no hotkey of a
    // list survives, its key goes too, as "emoji" does with the key code given as the string "14";
    // a list that was empty from the start is kept as empty. A hotkey naming two cases at once is
    // ambiguous and counts as bad.
    const Case cases[] = {
        {"good",
            R"({"map":{"panel":[{"doubleTap":{"_0":"leftShift"}},{"combo":{"keyCode":3,"modifiers":9}}]}})",
            {{"panel", {Hotkey::doubleTap(ModifierKey::leftShift), Hotkey::combo(3, {9})}}}},
        {"one bad hotkey among good ones",
            R"({"map":{"panel":[{"tap":{"_0":"middleOption"}},{"tap":{"_0":"fn"}}],
                       "emoji":[{"combo":{"keyCode":"14","modifiers":6}}],
                       "layout.undo":[{"combo":{"keyCode":6,"modifiers":1}}]}})",
            {{"panel", {Hotkey::tap(ModifierKey::fn)}}, {"layout.undo", {Hotkey::combo(6, {1})}}}},
        {"an entry that is no list", R"({"map":{"panel":{"tap":{"_0":"fn"}},"emoji":[]}})", {{"emoji", {}}}},
        {"two cases in one hotkey",
            R"({"map":{"panel":[{"tap":{"_0":"fn"},"doubleTap":{"_0":"fn"}},{"tap":{"_0":"leftShift"}}]}})",
            {{"panel", {Hotkey::tap(ModifierKey::leftShift)}}}},
        {"unknown members and keys are kept or ignored",
            R"({"version":2,"map":{"layout.sideways":[{"tap":{"_0":"fn"}}],
                                   "emoji":[{"combo":{"keyCode":14,"modifiers":6,"extra":true},"note":"x"}]}})",
            {{"layout.sideways", {Hotkey::tap(ModifierKey::fn)}}, {"emoji", {Hotkey::combo(14, {6})}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeBindings(c.text).map, c.expected) << c.name;
}

TEST(HotkeyBindings, RefusesTextsWithoutAMap)
{
    // These are all valid JSON, so parsing succeeds and the refusal comes from fromJson: without
    // an object under "map" there is nothing to keep, unlike a single bad entry inside it.
    for (const char* text : {R"({})", R"({"map":[]})", R"([])", R"({"map":"panel"})"})
        EXPECT_FALSE(HotkeyBindings::fromJson(base::parseJson(text).value())) << text;
}

TEST(HotkeyBindings, UnparsableKeysSurviveARoundTripButBindNothing)
{
    // "Panel" fails on its capital letter and "action.nope" on its id, which is no UUID. Both stay
    // in the map, so that writing the bindings back does not erase them, but they own no hotkey.
    HotkeyBindings bindings
        = decodeBindings(R"({"map":{"Panel":[{"tap":{"_0":"fn"}}],"action.nope":[{"tap":{"_0":"leftShift"}}]}})");
    EXPECT_EQ(HotkeyBindings::fromJson(bindings.toJson()), bindings);
    EXPECT_TRUE(bindings.all().empty());
    EXPECT_FALSE(bindings.owner(Hotkey::tap(ModifierKey::fn)));
}

TEST(HotkeyBindings, AddRemoveAndOwner)
{
    // add() returns the target that already holds the hotkey, and nothing when the hotkey is free
    // or belongs to the same target.
    HotkeyBindings bindings;
    auto panel = HotkeyTarget::panel();
    auto action = HotkeyTarget::action(kActionID);
    EXPECT_FALSE(bindings.add(Hotkey::tap(ModifierKey::rightOption), panel));
    EXPECT_FALSE(bindings.add(Hotkey::doubleTap(ModifierKey::rightOption), action)); // tap ≠ double tap
    EXPECT_FALSE(bindings.add(Hotkey::tap(ModifierKey::rightOption), panel)); // same target: no repeat
    // The hotkey stays with the panel: a conflict is reported to the caller and not settled by
    // moving the binding.
    EXPECT_EQ(bindings.add(Hotkey::tap(ModifierKey::rightOption), action), panel);
    EXPECT_EQ(bindings.hotkeys(panel), std::vector<Hotkey>{Hotkey::tap(ModifierKey::rightOption)});
    EXPECT_EQ(bindings.owner(Hotkey::doubleTap(ModifierKey::rightOption)), action);

    bindings.remove(Hotkey::doubleTap(ModifierKey::rightOption), action);
    // Taking away the last hotkey removes the key as well. That the key is gone also shows that
    // the refused add above left nothing under the action.
    EXPECT_FALSE(bindings.map.contains(action.key()));
    // Removing from a target that has no entry must not leave an empty list behind, which a plain
    // lookup with operator[] on the map would create.
    bindings.remove(Hotkey::tap(ModifierKey::fn), HotkeyTarget::emoji());
    EXPECT_FALSE(bindings.map.contains("emoji"));
    bindings.removeAll(panel);
    EXPECT_TRUE(bindings.map.empty());
}

TEST(HotkeyBindings, AllSkipsUnparsableKeysAndKeepsListOrder)
{
    HotkeyBindings bindings;
    // Filled directly, because add() takes a target and could not produce the unknown key needed
    // below.
    bindings.map["emoji"] = {Hotkey::combo(14, {6}), Hotkey::tap(ModifierKey::fn)};
    bindings.map["layout.nothing"] = {Hotkey::tap(ModifierKey::leftShift)};
    auto all = bindings.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, Hotkey::combo(14, {6}));
    EXPECT_EQ(all[1].first, Hotkey::tap(ModifierKey::fn));
    EXPECT_EQ(all[1].second, HotkeyTarget::emoji());
}

TEST(HotkeyTarget, ParsesKeys)
{
    struct Case {
        std::string key;
        std::optional<HotkeyTarget> expected;
    };
    // Keys are matched exactly, capitals included, and an action needs a well-formed UUID after
    // its prefix.
    const Case cases[] = {
        {"panel", HotkeyTarget::panel()},
        {"emoji", HotkeyTarget::emoji()},
        {"Panel", std::nullopt},
        {"layout.convertAlt", HotkeyTarget::layout(LayoutCommand::convertAlt)},
        {"layout.sideways", std::nullopt},
        {"action." + kActionID, HotkeyTarget::action(kActionID)},
        {"action.not-a-uuid", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotkeyTarget::fromKey(c.key), c.expected) << c.key;
        if (c.expected) {
            // Writing a parsed target gives back the same key; otherwise a binding would move to
            // another key when it is saved.
            EXPECT_EQ(c.expected->key(), c.key);
        }
    }
}

TEST(HotkeyBindings, AnActionKeyWrittenInLowerCaseIsSeenAndRemoved)
{
    // One id in two spellings makes two keys in the map but a single target. fn stands in both
    // lists and is returned once.
    HotkeyBindings bindings = decodeBindings(R"({"map":{
        "action.0f0e0d0c-0b0a-4908-8706-050403020100":[{"tap":{"_0":"fn"}}],
        "action.0F0E0D0C-0B0A-4908-8706-050403020100":[{"tap":{"_0":"fn"}},{"tap":{"_0":"leftShift"}}]}})");
    auto action = HotkeyTarget::action(kActionID);
    EXPECT_EQ(bindings.hotkeys(action),
        (std::vector<Hotkey>{Hotkey::tap(ModifierKey::fn), Hotkey::tap(ModifierKey::leftShift)}));
    // Removal has to reach both spellings. If fn were left under the lower-case key, the hotkey
    // would still be bound after the user had removed it.
    bindings.remove(Hotkey::tap(ModifierKey::fn), action);
    bindings.remove(Hotkey::tap(ModifierKey::leftShift), action);
    EXPECT_TRUE(bindings.map.empty());
    EXPECT_TRUE(bindings.all().empty());
}
