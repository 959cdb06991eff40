/*
 * Checks how hotkey bindings are kept in the settings row and how each save reaches the centre.
 * The store starts from the defaults or from the row, changes go through add, remove and
 * removeAll, and a save notifies the subscribers. Hotkeys::connect ties the parts together: it
 * re-registers the combinations after a save and passes a pressed one on to its receiver. Tests
 * therefore change the store and then press keys on the simulated registrar.
 */
#include "app/hotkeys/HotkeysStore.h"
#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/Hotkeys.h"

#include "app/stores/SettingKeys.h"
#include "base/Json.h"
#include "core/actions/AIAction.h"
#include "platform/hotkeys/sim/SimHotkeyRegistrar.h"
#include "tests/app/stores/StoreTesting.h"
#include "tests/support/MainLoopFixture.h"

using namespace lexora;

namespace {

const std::string kActionID = "6F9619FF-8B86-4011-B42D-00C04FC964FF";

// Plays both receivers and writes to one list, so the order of calls across them can be checked.
struct Receivers final : HotkeyReceivers::Panel, HotkeyReceivers::Switcher {
    std::vector<std::string> calls;
    void showPanel() override { calls.push_back("panel"); }
    void showEmoji() override { calls.push_back("emoji"); }
    void runDirect(const std::string& id) override { calls.push_back("run " + id); }
    void handle(LayoutCommand command) override
    {
        calls.push_back("layout " + std::string(rawValue(command)));
    }
};

class HotkeysStoreTest : public test::MainLoopTest {
protected:
    // The raw row as saved, or nullopt as long as nothing has been written.
    std::optional<std::string> row() { return fixture.db().setting("hotkeys"); }
    // Needs an existing, readable row; tests that are unsure of it check row() first.
    HotkeyBindings stored() { return HotkeyBindings::fromJson(*base::parseJson(*row())).value(); }

    test::StorageFixture fixture;
};

} // namespace

TEST_F(HotkeysStoreTest, StartsWithTheDefaultsAndWritesTheRowOnTheFirstChange)
{
    HotkeysStore store(*fixture.storage);
    EXPECT_EQ(store.bindings.get(), HotkeyBindings::defaults());
    // Reading the defaults writes nothing; the row appears with the first change.
    EXPECT_FALSE(row());
    store.remove(Hotkey::combo(14, {6}), HotkeyTarget::emoji());
    ASSERT_TRUE(row());
    EXPECT_FALSE(stored().map.contains("emoji"));
}

TEST_F(HotkeysStoreTest, KeepsTheGoodEntriesOfAPartlyBrokenRow)
{
    // The panel's key name is unknown, so its entry is dropped and does not fall back to the
    // default, while the emoji entry beside it is kept.
    fixture.db().setSetting(
        "hotkeys", R"({"map":{"panel":[{"tap":{"_0":"nowhere"}}],"emoji":[{"tap":{"_0":"fn"}}]}})");
    HotkeysStore store(*fixture.storage);
    EXPECT_EQ(
        store.bindings->hotkeys(HotkeyTarget::emoji()), std::vector<Hotkey>{Hotkey::tap(ModifierKey::fn)});
    EXPECT_FALSE(store.bindings->map.contains("panel"));
}

TEST_F(HotkeysStoreTest, AddRefusesAHotkeyOfAnotherTargetByItsTitle)
{
    HotkeysStore store(*fixture.storage);
    store.title = [](const HotkeyTarget& t) { return t == HotkeyTarget::panel() ? "Панель" : "?"; };
    int saves = 0;
    auto counting = store.subscribe([&] { ++saves; });
    auto action = HotkeyTarget::action(kActionID);
    // A conflict returns the holder's title and leaves the store alone: no row is written and no
    // subscriber is called.
    EXPECT_EQ(store.add(Hotkey::tap(ModifierKey::rightOption), action), "Панель");
    EXPECT_FALSE(row());
    EXPECT_EQ(saves, 0);
    // Adding a hotkey its own target already holds is no conflict. It still counts as a save, so
    // the row is written and the subscriber called.
    EXPECT_EQ(store.add(Hotkey::tap(ModifierKey::rightOption), HotkeyTarget::panel()), std::nullopt);
    EXPECT_EQ(saves, 1); // rewritten unchanged
    EXPECT_EQ(stored(), HotkeyBindings::defaults());

    store.add(Hotkey::doubleTap(ModifierKey::leftShift), action);
    store.remove(Hotkey::doubleTap(ModifierKey::leftShift), action);
    // Removing a target's last hotkey removes its key as well, instead of leaving an empty list
    // behind.
    EXPECT_FALSE(stored().map.contains(action.key()));
}

TEST_F(HotkeysStoreTest, ConnectedCentreDispatchesAndReRegistersAfterEverySave)
{
    HotkeysStore store(*fixture.storage);
    platform::sim::SimHotkeyRegistrar registrar;
    HotkeyCenter center(registrar);
    Receivers receivers;
    bool enabled = false;
    // The result has to be held, since dropping it ends the connection. Declared after the store,
    // the centre and the receivers, it is also released before them.
    auto connection = Hotkeys::connect(store, center,
        {&receivers, &receivers, [&](const std::string& id) { return id == AIAction::fixID && enabled; }});

    // The press is accepted because the combination stays registered; whether the action is
    // enabled is asked at the moment of the press.
    EXPECT_TRUE(registrar.press(3, 6)); // fix: disabled, nothing happens
    enabled = true;
    EXPECT_TRUE(registrar.press(3, 6)); // enabled: runs without a new registration
    EXPECT_EQ(receivers.calls, std::vector<std::string>{"run " + AIAction::fixID});

    EXPECT_TRUE(registrar.press(14, 6));
    EXPECT_EQ(receivers.calls.size(), 1u); // the emoji picker opens on the next turn
    loop.drain();
    EXPECT_EQ(receivers.calls.back(), "emoji");

    // The save alone makes the centre register the new combination, with no call to refresh.
    store.add(Hotkey::combo(32, {1}), HotkeyTarget::layout(LayoutCommand::undo));
    EXPECT_TRUE(registrar.press(32, 1));
    EXPECT_EQ(receivers.calls.back(), "layout undo");

    store.removeAll(HotkeyTarget::action(AIAction::fixID));
    EXPECT_FALSE(registrar.press(3, 6));
}

TEST_F(HotkeysStoreTest, AnotherListenerDoesNotTakeTheSavesAwayFromTheCentre)
{
    HotkeysStore store(*fixture.storage);
    platform::sim::SimHotkeyRegistrar registrar;
    HotkeyCenter center(registrar);
    Receivers receivers;
    // Connected first, so the listener added below would replace it if the store kept a single
    // subscriber.
    auto connection = Hotkeys::connect(store, center, {&receivers, &receivers, {}});
    int heard = 0;
    auto listener = store.subscribe([&] { ++heard; });

    store.add(Hotkey::combo(32, {1}), HotkeyTarget::layout(LayoutCommand::undo));
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(registrar.press(32, 1)) << "the centre applied the save too";
    EXPECT_EQ(receivers.calls, std::vector<std::string>{"layout undo"});

    // Ends only this subscription: the removal below still reaches the centre, which gives the
    // combination up.
    listener.reset();
    store.remove(Hotkey::combo(32, {1}), HotkeyTarget::layout(LayoutCommand::undo));
    EXPECT_EQ(heard, 1) << "a dropped subscription hears nothing";
    EXPECT_FALSE(registrar.press(32, 1));
}

TEST_F(HotkeysStoreTest, TargetsWithoutAReceiverDoNothing)
{
    HotkeysStore store(*fixture.storage);
    platform::sim::SimHotkeyRegistrar registrar;
    HotkeyCenter center(registrar);
    auto connection = Hotkeys::connect(store, center, {});
    // The defaults are registered even with no receivers, so the presses are accepted and simply
    // lead nowhere.
    EXPECT_TRUE(registrar.press(14, 6));
    EXPECT_TRUE(registrar.press(3, 6));
    // The emoji picker opens on a later turn, so the loop has to run before its missing receiver
    // is really tried.
    loop.drain();
    EXPECT_EQ(store.bindings.get(), HotkeyBindings::defaults());
}
