/*
 * Checks that KeyHold keeps back keys typed while a piece of work runs and plays them afterwards
 * in order. run() installs the tap and hands the work a Done callback; calling it starts the
 * replay, and the tap goes once the replayed keys have come back or a time limit passes. The
 * simulated tap replays onto the same bus that type() feeds.
 */
#include "app/switcher/KeyHold.h"

#include "app/switcher/SimSwitcherTap.h"
#include "platform/events/sim/SimInputEventSource.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

using namespace lexora;
using platform::InputEvent;

namespace {

class KeyHoldTest : public test::MainLoopTest {
protected:
    KeyHoldTest()
    {
        auto made = std::make_unique<SimSwitcherTap>(bus, [this](const InputEvent& event) { bus.emit(event); });
        // Ownership moves to hold on the next line; the raw pointer lets tests set failures and
        // read what was delivered, and is valid as long as hold keeps the tap.
        tap = made.get();
        hold = std::make_unique<KeyHold>(std::move(made));
    }

    void type(int64_t keyCode, const std::string& text)
    {
        for (bool down : {true, false}) {
            InputEvent e;
            e.kind = down ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
            e.keyCode = keyCode;
            e.xKeycode = uint32_t(keyCode + 8);
            e.text = down ? text : std::string();
            bus.emit(e);
        }
        loop.drain();
    }
    // What the application received, key-downs as their text.
    std::string typed() const
    {
        std::string out;
        for (const InputEvent& e : tap->delivered)
            if (e.kind == InputEvent::Kind::keyDown)
                out += e.text;
        return out;
    }

    // Declared before hold, so it outlives the tap that refers to it.
    platform::sim::SimInputEventSource bus;
    SimSwitcherTap* tap = nullptr;
    std::unique_ptr<KeyHold> hold;
};

} // namespace

TEST_F(KeyHoldTest, KeysTypedDuringTheWorkComeAfterItInOrder)
{
    KeyHold::Done done;
    // Storing Done instead of calling it keeps the work open while the keys below are typed.
    ASSERT_TRUE(hold->run([&](KeyHold::Done d) { done = std::move(d); }));
    EXPECT_FALSE(hold->run([](KeyHold::Done d) { d(); })) << "one work at a time";
    type(49, " ");
    type(0, "a");
    EXPECT_EQ(typed(), "");

    done();
    loop.drain();
    EXPECT_EQ(typed(), " a");
    EXPECT_FALSE(hold->isActive()) << "the tap goes once all is played";

    type(1, "s");
    // The tap records only what passes through it, so an unchanged text shows that it is gone.
    EXPECT_EQ(typed(), " a") << "the tap no longer sees the keys";
}

TEST_F(KeyHoldTest, ReplaysThatNeverComeBackKeepTheTapOnlyAWhile)
{
    // Replayed keys never return to the tap, so only the time limit can end the hold.
    tap->loseReplays = true;
    KeyHold::Done done;
    ASSERT_TRUE(hold->run([&](KeyHold::Done d) { done = std::move(d); }));
    type(0, "a");
    done();
    loop.drain();
    EXPECT_TRUE(hold->isActive()) << "waiting for the replay";
    loop.advance(KeyHold::kSettleLimit);
    EXPECT_FALSE(hold->isActive());
}

TEST_F(KeyHoldTest, WithoutATapTheWorkRunsUnheld)
{
    tap->failsToStart = true;
    bool ran = false;
    // A tap that cannot start makes run() return false without calling the work, so the caller
    // still has it to do.
    EXPECT_FALSE(hold->run([&](KeyHold::Done d) {
        ran = true;
        d();
    }));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(hold->isActive());
}
