#include "core/layout/HoldGate.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using lexora::HoldGate;

namespace {

using Gate = HoldGate<std::string>;

bool admit(Gate& gate, const std::string& event, double now, bool replay = false)
{
    return gate.admit(replay, now, [&] { return std::optional<std::string>(event); });
}

// A gate whose events, held for a decision, were released at 1.0 and are on their way back.
Gate gateReplaying(const std::vector<std::string>& events)
{
    Gate gate;
    gate.awaitDecision();
    for (const std::string& event : events)
        admit(gate, event, 0);
    gate.decisionMade();
    gate.release(1.0);
    return gate;
}

} // namespace

TEST(HoldGate, ANewGatePassesEverything)
{
    Gate gate;
    EXPECT_TRUE(gate.isQuiet());
    EXPECT_FALSE(admit(gate, "a", 1));
    EXPECT_FALSE(admit(gate, "r", 1, true));
    EXPECT_TRUE(gate.held.empty());
}

TEST(HoldGate, HoldsDuringADecisionAndReplaysAfterIt)
{
    Gate gate;
    gate.awaitDecision();
    EXPECT_TRUE(admit(gate, "a", 1));
    gate.decisionMade();
    EXPECT_TRUE(gate.shouldRelease());
    auto released = gate.release(2.0);
    EXPECT_EQ(released, std::vector<std::string>{"a"});
    EXPECT_EQ(gate.replaysInFlight, 1);
    EXPECT_EQ(gate.lastRelease, 2.0);
    EXPECT_FALSE(admit(gate, "a", 2.1, true));
    EXPECT_EQ(gate.replaysInFlight, 0);
}

TEST(HoldGate, FreshEventsWaitBehindReplaysUntilTheTimeout)
{
    const struct {
        double after;
        bool held;
        bool lost;
    } cases[] = {
        {0.3, true, false},
        {0.5, true, false}, // exactly the time-out is still in time
        {0.6, false, true},
    };
    for (const auto& c : cases) {
        Gate gate;
        gate.awaitDecision();
        admit(gate, "a", 0);
        gate.decisionMade();
        gate.release(10.0);
        gate.sent(1, 10.0);
        EXPECT_EQ(admit(gate, "b", 10.0 + c.after), c.held) << c.after;
        EXPECT_EQ(gate.replaysLost, c.lost);
        EXPECT_EQ(gate.suspended, c.lost);
        EXPECT_EQ(gate.replaysInFlight, c.lost ? 0 : 1);
    }
}

// A busy machine may send released events on late: the time-out runs from the send, and events
// not sent yet cannot be lost.
TEST(HoldGate, TheTimeOutRunsFromWhenTheReplaysWereSent)
{
    const struct {
        std::optional<double> sentAfter;
        double freshAfter;
        bool lost;
    } cases[] = {
        {std::nullopt, 5.0, false},
        {0.6, 0.7, false},
        {0.6, 1.1, false}, // exactly the time-out after the send
        {0.6, 1.2, true},
        {0.0, 0.6, true},
    };
    for (const auto& c : cases) {
        Gate gate;
        gate.awaitDecision();
        admit(gate, "a", 0);
        gate.decisionMade();
        gate.release(10.0);
        if (c.sentAfter)
            gate.sent(1, 10.0 + *c.sentAfter);
        EXPECT_EQ(admit(gate, "b", 10.0 + c.freshAfter), !c.lost) << c.freshAfter;
        EXPECT_EQ(gate.replaysLost, c.lost) << c.freshAfter;
        EXPECT_EQ(gate.replaysInFlight, c.lost ? 0 : 1);
    }
}

// Released events the owner could not hand on (their window is gone) are waited for no more:
// the one sent still counts, and nothing is taken for lost.
TEST(HoldGate, DroppedEventsAreNotAwaited)
{
    Gate gate = gateReplaying({"a", "b", "c"});
    gate.sent(1, 1.0);
    gate.dropped(2);
    EXPECT_EQ(gate.replaysInFlight, 1);
    EXPECT_FALSE(admit(gate, "a", 1.1, true));
    EXPECT_TRUE(gate.isQuiet());
    EXPECT_FALSE(admit(gate, "d", 5.0));
    EXPECT_FALSE(gate.replaysLost);
    EXPECT_FALSE(gate.suspended);
}

// Each replay's time-out runs from its own send. Replays come back in the order sent: keys
// released after a lost replay come back before it, and must not restart its clock; one that
// comes back late is not lost.
TEST(HoldGate, EachReplayTimesOutFromItsOwnSend)
{
    enum class Step { send, back, fresh };
    const struct {
        const char* what;
        std::vector<std::tuple<Step, char, double>> steps; // the last is a fresh key
        bool lost;
    } cases[] = {
        {"keys released later came back first",
            {{Step::send, 'a', 0}, {Step::send, 'b', 0.3}, {Step::back, 'b', 0.35}, {Step::fresh, 'c', 0.6}},
            true},
        {"keys released later are still out",
            {{Step::send, 'a', 0}, {Step::send, 'b', 0.3}, {Step::fresh, 'c', 0.6}}, true},
        {"not yet the time-out", {{Step::send, 'a', 0}, {Step::send, 'b', 0.3}, {Step::back, 'b', 0.35},
                                     {Step::fresh, 'c', 0.45}},
            false},
        {"the late one came back",
            {{Step::send, 'a', 0}, {Step::send, 'b', 0.3}, {Step::back, 'a', 0.55}, {Step::fresh, 'c', 0.6}},
            false},
        {"all came back late",
            {{Step::send, 'a', 0}, {Step::back, 'a', 0.9}, {Step::fresh, 'c', 1.0}}, false},
    };
    for (const auto& c : cases) {
        Gate gate;
        for (const auto& [step, name, at] : c.steps) {
            const std::string event(1, name);
            if (step == Step::send) {
                gate.awaitDecision();
                admit(gate, event, at);
                gate.decisionMade();
                gate.release(at);
                gate.sentOne(uint64_t(name), at);
            } else if (step == Step::back) {
                gate.admit(true, at, [&] { return std::optional<std::string>(event); }, uint64_t(name));
            } else {
                const bool waits = gate.replaysInFlight > 0 && !c.lost;
                EXPECT_EQ(admit(gate, event, at), waits) << c.what;
            }
        }
        EXPECT_EQ(gate.replaysLost, c.lost) << c.what;
    }
}

TEST(HoldGate, SuspendedPassesEverythingButStillCountsReplays)
{
    Gate gate = gateReplaying({"a", "b"});
    gate.suspended = true;
    gate.awaitDecision();
    EXPECT_FALSE(admit(gate, "a", 1.1, true));
    EXPECT_EQ(gate.replaysInFlight, 1);
    EXPECT_FALSE(admit(gate, "c", 1.2));
    EXPECT_TRUE(gate.held.empty());
}

TEST(HoldGate, WorkingHoldsReplaysToo)
{
    Gate gate;
    gate.working = true;
    EXPECT_TRUE(gate.isHolding());
    EXPECT_TRUE(admit(gate, "r", 1, true));
    EXPECT_EQ(gate.held.size(), 1u);
}

// Keys released after a decision are on their way back when a fix starts holding: they come back
// behind the keys typed meanwhile, and must still be played before them, in their own order.
TEST(HoldGate, AReplayBackDuringAHoldKeepsItsPlaceAheadOfFreshEvents)
{
    Gate gate = gateReplaying({"a", "b"});
    gate.sent(2, 1.0);
    EXPECT_TRUE(admit(gate, "c", 1.1)); // behind the replays
    gate.working = true;
    EXPECT_TRUE(admit(gate, "a", 1.2, true));
    EXPECT_TRUE(admit(gate, "d", 1.2));
    EXPECT_TRUE(admit(gate, "b", 1.3, true));
    EXPECT_TRUE(admit(gate, "x", 1.3, true));
    gate.takeBack(true); // its owner lets that one through after all
    EXPECT_TRUE(admit(gate, "e", 1.4));
    gate.takeBack(false);
    gate.working = false;
    EXPECT_EQ(gate.release(2.0), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(admit(gate, "f", 2.1));
    EXPECT_EQ(gate.held, (std::deque<std::string>{"f"}));
}

TEST(HoldGate, AnEventThatCannotBeCopiedPassesInsteadOfBeingLost)
{
    Gate gate;
    gate.awaitDecision();
    EXPECT_FALSE(gate.admit(false, 1, [] { return std::optional<std::string>(); }));
    EXPECT_TRUE(gate.held.empty());
}

TEST(HoldGate, ReleaseStopsAtThePredicate)
{
    Gate gate;
    gate.awaitDecision();
    for (const char* e : {"a", "space", "b"})
        admit(gate, e, 0);
    auto released = gate.release(1, [](const std::string& e) { return e == "space"; });
    EXPECT_EQ(released, (std::vector<std::string>{"a", "space"}));
    EXPECT_EQ(gate.held.size(), 1u);
    EXPECT_EQ(gate.replaysInFlight, 2);

    Gate empty;
    EXPECT_TRUE(empty.release(5).empty());
    EXPECT_EQ(empty.replaysInFlight, 0);
    EXPECT_EQ(empty.lastRelease, 5);
}

TEST(HoldGate, DecisionsCountUpAndDownNeverBelowZero)
{
    Gate gate;
    gate.awaitDecision();
    gate.awaitDecision();
    gate.decisionMade();
    EXPECT_TRUE(gate.isHolding());
    gate.decisionMade();
    EXPECT_FALSE(gate.isHolding());
    gate.decisionMade();
    EXPECT_EQ(gate.pendingDecisions, 0);
    admit(gate, "r", 0, true);
    EXPECT_EQ(gate.replaysInFlight, 0);
}

TEST(HoldGate, ResetReturnsHeldEventsAndKeepsTheLastRelease)
{
    Gate gate;
    gate.awaitDecision();
    admit(gate, "a", 0);
    gate.release(3);
    gate.sent(1, 3);
    admit(gate, "b", 10); // replays lost
    gate.working = true;
    admit(gate, "c", 11);
    auto rest = gate.reset();
    EXPECT_TRUE(rest.empty()); // suspended: nothing was held
    EXPECT_FALSE(gate.replaysLost);
    EXPECT_FALSE(gate.suspended);
    EXPECT_FALSE(gate.working);
    EXPECT_EQ(gate.lastRelease, 3);

    Gate holding;
    holding.awaitDecision();
    admit(holding, "x", 0);
    EXPECT_EQ(holding.reset(), std::vector<std::string>{"x"});
    EXPECT_TRUE(holding.isQuiet());
}
