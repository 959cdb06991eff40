/*
 * Feeds bindings, simulated key presses and modifier taps into a hotkey centre and reads the fired
 * targets from one list. Combinations go to the registrar under numeric ids, while taps come in
 * through handleTap and may wait on a timer for a second tap. A registration pass, started by
 * apply, refresh or the last resume, rebuilds the ids from the latest bindings. The test loop
 * moves the time, so the limits can be checked to the millisecond.
 */
#include "app/hotkeys/HotkeyCenter.h"

#include "platform/hotkeys/sim/SimHotkeyRegistrar.h"
#include "tests/app/stores/StoreTesting.h"
#include "tests/support/MainLoopFixture.h"

using namespace lexora;
using namespace std::chrono_literals;

namespace {

const HotkeyTarget kPanel = HotkeyTarget::panel();
const HotkeyTarget kEmoji = HotkeyTarget::emoji();
const HotkeyTarget kUndo = HotkeyTarget::layout(LayoutCommand::undo);
constexpr auto RS = ModifierKey::rightShift;

class HotkeyCenterTest : public test::MainLoopTest {
protected:
    HotkeyCenterTest()
    {
        center.handler = [this](const HotkeyTarget& t) { fired.push_back(t.key()); };
    }

    // Builds bindings from target keys such as "panel" or "layout.undo"; a key given twice keeps
    // its last list.
    HotkeyBindings bindings(std::vector<std::pair<std::string, std::vector<Hotkey>>> entries)
    {
        HotkeyBindings b;
        for (auto& [key, list] : entries)
            b.map[key] = list;
        return b;
    }

    platform::sim::SimHotkeyRegistrar registrar;
    HotkeyCenter center{registrar};
    std::vector<std::string> fired;
};

} // namespace

TEST_F(HotkeyCenterTest, RegistersCombinationsWithIdsFromOneAndListsRefusedOnes)
{
    // Earlier tests in this process may have logged the same warnings: only new lines count.
    const std::string warning = "Горячие клавиши: не зарегистрированы";
    const std::string oneTaken = warning + " (заняты другой программой?): 1";
    // The log is shared by the whole process, so both counts are taken before the first pass and
    // only the differences are compared.
    const long warnedBefore = test::StorageFixture::logged(warning);
    const long oneTakenBefore = test::StorageFixture::logged(oneTaken);
    registrar.taken.insert({14, 6});
    center.apply(bindings({{"emoji", {Hotkey::combo(14, {6})}}, {"panel", {Hotkey::combo(3, {1})}}}));
    // A refused combination uses up no id: emoji comes first but is taken, so panel gets 1. Once
    // emoji is free again, the last check finds it at 1 and panel at 2.
    EXPECT_EQ(center.comboTargets(), (std::map<uint32_t, HotkeyTarget>{{1, kPanel}}));
    EXPECT_EQ(center.failed.get(), std::unordered_set<Hotkey>{Hotkey::combo(14, {6})});
    EXPECT_EQ(test::StorageFixture::logged(oneTaken) - oneTakenBefore, 1);

    center.refresh(); // the same failure again: no second warning
    EXPECT_EQ(test::StorageFixture::logged(warning) - warnedBefore, 1);
    EXPECT_TRUE(registrar.press(3, 1));
    EXPECT_EQ(fired, std::vector<std::string>{"panel"});

    registrar.taken.clear();
    center.refresh();
    EXPECT_TRUE(center.failed->empty());
    EXPECT_EQ(center.comboTargets(), (std::map<uint32_t, HotkeyTarget>{{1, kEmoji}, {2, kPanel}}));
}

TEST_F(HotkeyCenterTest, InactiveTargetsAreNeitherGrabbedNorTapped)
{
    center.apply(bindings({{"layout.undo", {Hotkey::combo(6, {1}), Hotkey::tap(RS)}}}));
    EXPECT_EQ(center.comboTargets().size(), 1u); // the first pass knows no rule yet
    // The rule is set after the first pass, so it takes effect with the refresh below and not at
    // once.
    center.isActive = [](const HotkeyTarget& t) { return t.kind() != HotkeyTarget::Case::layout; };
    center.refresh();
    EXPECT_TRUE(center.comboTargets().empty());
    EXPECT_TRUE(center.tapTargets().empty());
    EXPECT_FALSE(registrar.press(6, 1));
}

TEST_F(HotkeyCenterTest, TapTimings)
{
    // One run of taps on a single key. The waits in expectAfter add up: 399 ms and then 1 ms check
    // the moments just before and exactly at the 0.4 s limit.
    struct Case {
        const char* name;
        bool withDouble;
        std::vector<double> taps; // seconds
        std::vector<std::pair<std::chrono::milliseconds, std::vector<std::string>>> expectAfter;
    };
    const Case cases[] = {
        {"single only fires at once", false, {0.0}, {{0ms, {"panel"}}}},
        {"a double tap of a single-only key fires twice", false, {0.0, 0.3}, {{0ms, {"panel", "panel"}}}},
        {"single waits 0.4 s for a second tap", true, {0.0}, {{399ms, {}}, {1ms, {"panel"}}}},
        {"two taps 0.3 s apart fire the double only", true, {0.0, 0.3},
            {{0ms, {"emoji"}}, {500ms, {"emoji"}}}},
        {"two taps 0.5 s apart fire the single twice", true, {0.0, 0.5},
            {{0ms, {"panel"}}, {399ms, {"panel"}}, {1ms, {"panel", "panel"}}}},
    };
    for (const Case& c : cases) {
        fired.clear();
        // The centre is shared by the cases and their timestamps start again at 1000 s, so a tap
        // left from the last case must not pair with the first one here.
        center.doubleTaps.otherInput();
        auto entries = bindings({{"panel", {Hotkey::tap(RS)}}});
        if (c.withDouble)
            entries.map["emoji"] = {Hotkey::doubleTap(RS)};
        center.apply(entries);
        // Taps arrive on the main loop at their own times, as the input thread posts them.
        double previous = 0;
        for (double t : c.taps) {
            // Adding 0.5 rounds to the nearest millisecond instead of cutting off: a gap of 0.3 s
            // gives 300.5 and so 300. With taps 0.5 s apart, the first single fires during this
            // wait, 0.4 s in.
            loop.advance(std::chrono::milliseconds(int64_t((t - previous) * 1000 + 0.5)));
            center.handleTap(RS, 1000.0 + t);
            previous = t;
        }
        for (const auto& [wait, expected] : c.expectAfter) {
            // The long wait after a double tap shows that no single follows late.
            loop.advance(wait);
            EXPECT_EQ(fired, expected) << c.name;
        }
    }
}

TEST_F(HotkeyCenterTest, PausedCentreFiresNothingAndRegistersTheLatestBindingsOnResume)
{
    center.apply(bindings({{"panel", {Hotkey::tap(RS)}}}));
    center.pause();
    // Pauses are counted, so two of them need two resumes before anything is registered again.
    center.pause();
    center.handleTap(RS, 1.0);
    // Bindings applied during a pause are kept but not registered; the last resume registers these
    // and not the earlier ones.
    center.apply(bindings({{"emoji", {Hotkey::combo(14, {6})}}}));
    EXPECT_TRUE(registrar.registered.empty());
    center.resume();
    EXPECT_TRUE(registrar.registered.empty()); // one recording still runs
    center.resume();
    EXPECT_TRUE(registrar.press(14, 6));
    EXPECT_EQ(fired, std::vector<std::string>{"emoji"});

    center.resume(); // without a pause: a registration pass, no negative count
    EXPECT_EQ(center.pauseCount(), 0);
    EXPECT_EQ(registrar.registered.size(), 1u);
}

TEST_F(HotkeyCenterTest, ARegistrationPassDropsAWaitingSingleTap)
{
    center.apply(bindings({{"panel", {Hotkey::tap(RS)}}, {"emoji", {Hotkey::doubleTap(RS)}}}));
    center.handleTap(RS, 1.0);
    // The tap is still waiting for a second one here. The pass drops it, so even a full second
    // later nothing fires.
    center.refresh();
    loop.advance(1s);
    EXPECT_TRUE(fired.empty());
}
