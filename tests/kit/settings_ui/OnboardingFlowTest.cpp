/*
 * Checks the model of a step-by-step introduction: the current index, the furthest step reached,
 * the policies that can refuse a move, and the step kept in the user defaults under a key. An
 * accepted go() stores the index and calls onChange, while subscribers are told separately and
 * only when the index differs. In-memory defaults are installed for the life of the fixture, so a
 * test can read what a flow stored, or let a second flow pick it up.
 */
#include "kit/settings_ui/OnboardingFlow.h"

#include "platform/defaults/sim/MemoryUserDefaults.h"

#include <gtest/gtest.h>

using orvane::OnboardingFlow;
using orvane::OnboardingStep;

namespace {

std::vector<OnboardingStep> steps(int count)
{
    std::vector<OnboardingStep> out;
    for (int i = 0; i < count; ++i)
        out.push_back({"Шаг " + std::to_string(i), "star", 0x007AFF});
    return out;
}

class OnboardingFlowTest : public ::testing::Test {
protected:
    OnboardingFlowTest() { platform::installUserDefaults(&defaults); }
    // Uninstalled here because the members are destroyed after this body: the installed pointer
    // must not outlive defaults.
    ~OnboardingFlowTest() override { platform::installUserDefaults(nullptr); }

    // Counts observer notices and `onChange` calls.
    struct Watch {
        // Both callbacks hold this, so a Watch must stay where it was built and be alive whenever
        // the flow moves. It also takes the flow's single onChange slot.
        explicit Watch(OnboardingFlow& flow)
            : subscription(flow.subscribe([this] { ++notices; }))
        {
            flow.onChange = [this](int step) { changes.push_back(step); };
        }
        int notices = 0;
        std::vector<int> changes;
        // Declared last, so it is set up after the counters its callback touches and ends before
        // them.
        base::Subscription subscription;
    };

    static constexpr const char* kKey = "onboarding.step";
    platform::sim::MemoryUserDefaults defaults;
};

} // namespace

TEST_F(OnboardingFlowTest, StartIsClampedIntoTheList)
{
    struct Case {
        int count;
        std::optional<long long> start;
        std::optional<int> stored;
        int index;
    };
    // An explicit start wins over a stored step ({5, 1, 3} opens at 1), and either is clamped to
    // the list: 9 of 5 steps gives 4, -2 gives 0, a stored 99 gives 4. With no steps the index is
    // 0.
    const Case cases[] = {
        {5, 9, std::nullopt, 4},
        {5, -2, std::nullopt, 0},
        {5, std::nullopt, std::nullopt, 0},
        {5, std::nullopt, 3, 3},
        {5, 1, 3, 1},
        {0, 3, std::nullopt, 0},
        {5, std::nullopt, 99, 4},
    };
    for (const Case& c : cases) {
        defaults.clear();
        if (c.stored)
            defaults.setValue(kKey, *c.stored);
        OnboardingFlow flow(steps(c.count), std::string(kKey), c.start);
        EXPECT_EQ(flow.index(), c.index) << c.count << " steps, start " << c.start.value_or(-99);
        // The opening step counts as reached, so a flow that starts at 3 has 0 to 3 behind it
        // without any move.
        EXPECT_EQ(flow.furthest(), c.index);
        // The stored value must survive as it was: a stored 99 opens step 4 but is still 99
        // afterwards.
        EXPECT_EQ(defaults.value(kKey), c.stored ? std::optional<base::Json>(*c.stored) : std::nullopt)
            << "creation writes nothing";
    }
}

TEST_F(OnboardingFlowTest, EmptyListNeverMoves)
{
    OnboardingFlow flow(steps(0), std::string(kKey));
    Watch watch(flow);
    flow.go(0);
    flow.next();
    flow.back();
    EXPECT_EQ(flow.index(), 0);
    EXPECT_TRUE(flow.isFirst());
    // With no steps, index 0 is the first but not the last, so nothing that waits for the last
    // step can fire on an empty list.
    EXPECT_FALSE(flow.isLast());
    EXPECT_TRUE(watch.changes.empty());
    EXPECT_FALSE(defaults.value(kKey));
}

TEST_F(OnboardingFlowTest, MovesPastTheEndsChangeNothing)
{
    OnboardingFlow flow(steps(3), std::string(kKey), 2);
    Watch watch(flow);
    flow.next();
    EXPECT_EQ(flow.index(), 2);
    flow.go(0);
    // go(0) was a real move that reported and stored, so both records are emptied; whatever shows
    // up after this comes from back() at the first step.
    watch.changes.clear();
    defaults.clear();
    flow.back();
    EXPECT_EQ(flow.index(), 0);
    EXPECT_TRUE(watch.changes.empty());
    EXPECT_FALSE(defaults.value(kKey));
}

TEST_F(OnboardingFlowTest, GoingToTheCurrentStepStoresAndReportsWithoutNotice)
{
    OnboardingFlow flow(steps(5), std::string(kKey), 2);
    Watch watch(flow);
    flow.go(2);
    // The index stays 2, so subscribers have nothing to redraw, yet onChange and the defaults
    // still get the step.
    EXPECT_EQ(watch.notices, 0);
    EXPECT_EQ(watch.changes, std::vector<int>{2});
    EXPECT_EQ(defaults.value(kKey), base::Json(2));
}

TEST_F(OnboardingFlowTest, GoingBackKeepsTheFurthestStepReachable)
{
    OnboardingFlow flow(steps(5), std::string(kKey));
    for (int i = 0; i < 3; ++i)
        flow.next();
    // Going back lowers the index only. After three moves from 0 the furthest step stays 3, so 2
    // and 3 remain open while 4 does not, and the defaults hold the current step, 1.
    flow.go(1);
    EXPECT_EQ(flow.index(), 1);
    EXPECT_EQ(flow.furthest(), 3);
    EXPECT_TRUE(flow.isReachable(2));
    EXPECT_TRUE(flow.isReachable(3));
    EXPECT_FALSE(flow.isReachable(4));
    EXPECT_EQ(defaults.value(kKey), base::Json(1));
}

TEST_F(OnboardingFlowTest, RestartForgetsHowFarTheUserGot)
{
    OnboardingFlow flow(steps(5), std::string(kKey), 4);
    Watch watch(flow);
    // Unlike go(0), this lowers the furthest step too, from 4 to 0, so even step 1 has to be
    // reached again.
    flow.restart();
    EXPECT_EQ(flow.index(), 0);
    EXPECT_EQ(flow.furthest(), 0);
    EXPECT_FALSE(flow.isReachable(1));
    EXPECT_EQ(watch.changes, std::vector<int>{0});
}

TEST_F(OnboardingFlowTest, PoliciesRefuseMoves)
{
    OnboardingFlow flow(steps(5), std::nullopt, 3);
    // Starting at 3 makes 3 the furthest step, so step 2 is within reach from here and only
    // canOpen can be what refuses it.
    flow.go(1);
    flow.canOpen = [](int step) { return step != 2; };
    // next() does not jump over a closed step: with 2 refused it stays at 1, although 3 is still
    // reachable directly.
    flow.next();
    EXPECT_EQ(flow.index(), 1);
    flow.go(2);
    EXPECT_EQ(flow.index(), 1);
    EXPECT_FALSE(flow.isReachable(2));
    EXPECT_TRUE(flow.isReachable(3));

    // The policy is asked about the step being left, not the one being entered: it refuses 1, the
    // current index, and would have let 0 through.
    flow.canGoBack = [](int step) { return step != 1; };
    flow.back();
    EXPECT_EQ(flow.index(), 1);
}

TEST_F(OnboardingFlowTest, FinishedForgetsTheStoredStepOnly)
{
    {
        OnboardingFlow flow(steps(5), std::string(kKey));
        Watch watch(flow);
        flow.go(3);
        watch.changes.clear();
        // Removes the stored step but leaves the index at 3 and does not call onChange, so the
        // screen does not jump while it closes.
        flow.finished();
        EXPECT_EQ(flow.index(), 3);
        EXPECT_TRUE(watch.changes.empty());
        EXPECT_FALSE(defaults.value(kKey));
    }
    // A new flow on the same key finds nothing stored and opens at 0 instead of 3.
    OnboardingFlow again(steps(5), std::string(kKey));
    EXPECT_EQ(again.index(), 0);
}

TEST_F(OnboardingFlowTest, ALaterReceiverGetsTheNextMove)
{
    OnboardingFlow flow(steps(3));
    std::vector<std::string> calls;
    flow.onChange = [&](int step) { calls.push_back("first " + std::to_string(step)); };
    flow.next();
    // Assigning onChange replaces the receiver, so the second move reaches the new one alone.
    flow.onChange = [&](int step) { calls.push_back("second " + std::to_string(step)); };
    flow.next();
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 2"}));
}
