/*
 * Tests the switching between menu-bar mode and regular mode against fakes. The control and its
 * windows append to one shared list of steps, so a test can assert the order across both, not just
 * which calls happened. Tracked windows and holds keep regular mode alive; when neither is left,
 * the model goes back to accessory and, if allowed, hides. Activation runs in timed stages, so
 * tests advance the fixture's loop to reach or pass a stage.
 */
#include "kit/system/AppWindowsModel.h"

#include "tests/support/MainLoopFixture.h"

#include <string>
#include <vector>

using namespace std::chrono_literals;
using orvane::ActivationPolicy;
using orvane::AppWindowsModel;

namespace {

// Records what the mode switch asks of the window system, as one readable list of steps.
struct FakeControl : orvane::ApplicationControl {
    ActivationPolicy activationPolicy() const override { return policy; }
    void setActivationPolicy(ActivationPolicy value) override
    {
        policy = value;
        steps.push_back(value == ActivationPolicy::regular ? "regular" : "accessory");
    }
    // Copies the activates flag into active, so a test decides whether this request succeeds or
    // the model has to go on to forceActivate.
    void activate(orvane::ModeWindow*) override
    {
        steps.push_back("activate");
        active = activates;
    }
    bool isActive() const override { return active; }
    bool forceActivate(orvane::ModeWindow*) override
    {
        steps.push_back("force");
        active = true;
        return true;
    }
    void hide() override { steps.push_back("hide"); }

    ActivationPolicy policy = ActivationPolicy::accessory;
    bool active = false;
    bool activates = true;
    std::vector<std::string> steps;
};

// Must be owned by a shared_ptr: otherwise weak_from_this() is empty and ending the subscription
// would do nothing. The steps member is a reference, so the list's owner has to outlive the
// window's calls.
struct FakeWindow : orvane::ModeWindow, std::enable_shared_from_this<FakeWindow> {
    FakeWindow(std::string name, std::vector<std::string>& steps)
        : name(std::move(name))
        , steps(steps)
    {
    }
    const void* identity() const override { return this; }
    bool exists() const override { return alive; }
    void makeKeyAndOrderFront() override { steps.push_back("front " + name); }
    base::Subscription observeClose(std::function<void()> closed) override
    {
        // There is one callback slot but a running count, so a second observation would show as 2
        // although only the latest callback is kept.
        ++observers;
        onClose = std::move(closed);
        // The model may outlive the window object.
        return base::Subscription([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                --self->observers;
                self->onClose = nullptr;
            }
        });
    }
    void close()
    {
        // Calls a copy, because the callback can make the model drop its subscription, which
        // clears onClose while it is still running.
        if (auto closed = onClose)
            closed();
    }

    std::string name;
    std::vector<std::string>& steps;
    bool alive = true;
    int observers = 0;
    std::function<void()> onClose;
};

class AppWindowsModelTest : public test::MainLoopTest {
protected:
    std::shared_ptr<FakeWindow> window(const std::string& name)
    {
        return std::make_shared<FakeWindow>(name, control.steps);
    }
    // Shows and lets the activation finish, then forgets the steps so far.
    void showSettled(const std::shared_ptr<FakeWindow>& shown)
    {
        model.show(shown);
        // One second is well past the longest activation expected here, 350 ms, so no delayed step
        // lands in the list after the clear.
        loop.advance(1s);
        control.steps.clear();
    }

    // Declared before the model, which is built on it, so it is destroyed after the model.
    FakeControl control;
    AppWindowsModel model{control};
};

using Steps = std::vector<std::string>;

} // namespace

TEST_F(AppWindowsModelTest, StartsIdleInMenuBarMode)
{
    EXPECT_TRUE(model.isIdle());
    EXPECT_FALSE(model.hasOpenWindows());
    EXPECT_EQ(control.policy, ActivationPolicy::accessory);
}

TEST_F(AppWindowsModelTest, ShowTracksSwitchesToRegularAndActivatesAfterwards)
{
    auto settings = window("settings");
    model.show(settings);
    EXPECT_EQ(control.steps, (Steps{"regular", "front settings"}));
    EXPECT_TRUE(model.hasOpenWindows());

    // The policy is already regular: the activation begins at once, without the first wait.
    loop.drain();
    EXPECT_EQ(control.steps, (Steps{"regular", "front settings", "activate"}));
    // The activation began without advancing time, so its wait ends at exactly 150 ms: at 149
    // nothing new is recorded, and one more millisecond brings the window forward again.
    loop.advance(149ms);
    EXPECT_EQ(control.steps.size(), 3u);
    loop.advance(1ms);
    EXPECT_EQ(control.steps.back(), "front settings");
}

TEST_F(AppWindowsModelTest, ShowingTheSameWindowTwiceObservesItOnceAndOneCloseEndsRegularMode)
{
    auto settings = window("settings");
    showSettled(settings);
    showSettled(settings);
    EXPECT_EQ(settings->observers, 1);

    settings->close();
    EXPECT_EQ(control.steps, (Steps{"accessory", "hide"}));
    EXPECT_EQ(settings->observers, 0);
    EXPECT_TRUE(model.isIdle());
}

TEST_F(AppWindowsModelTest, OnlyTheLastCloseReturnsToTheMenuBar)
{
    auto first = window("first");
    auto second = window("second");
    showSettled(first);
    showSettled(second);

    first->close();
    EXPECT_TRUE(control.steps.empty());
    EXPECT_EQ(control.policy, ActivationPolicy::regular);
    second->close();
    EXPECT_EQ(control.steps, (Steps{"accessory", "hide"}));
}

TEST_F(AppWindowsModelTest, LastCloseDoesNotHideWhenToldNotTo)
{
    model.hidesAppWhenLastCloses = false;
    auto settings = window("settings");
    showSettled(settings);
    settings->close();
    EXPECT_EQ(control.steps, (Steps{"accessory"}));
}

TEST_F(AppWindowsModelTest, HoldKeepsRegularModeUntilReleased)
{
    model.hold();
    EXPECT_EQ(control.policy, ActivationPolicy::regular);
    auto settings = window("settings");
    showSettled(settings);
    settings->close();
    // The hold still counts, so the close alone records nothing; the release below makes the
    // switch.
    EXPECT_TRUE(control.steps.empty());
    EXPECT_FALSE(model.isIdle());

    model.release();
    EXPECT_EQ(control.steps, (Steps{"accessory", "hide"}));
    EXPECT_TRUE(model.isIdle());
}

TEST_F(AppWindowsModelTest, ReleaseWithoutHoldDoesNothing)
{
    model.release();
    EXPECT_TRUE(control.steps.empty());
    EXPECT_EQ(model.holds(), 0);

    model.hold();
    model.release();
    model.release();
    EXPECT_EQ(model.holds(), 0);
    // The surplus release adds no second accessory and hide, and the count stays at 0 rather than
    // falling to -1.
    EXPECT_EQ(control.steps, (Steps{"regular", "accessory", "hide"}));
}

TEST_F(AppWindowsModelTest, ReturnToMenuBarIfIdleNeverHidesAndWaitsForIdle)
{
    auto settings = window("settings");
    showSettled(settings);
    model.returnToMenuBarIfIdle();
    model.hold();
    control.steps.clear();
    settings->close();
    model.returnToMenuBarIfIdle();
    EXPECT_TRUE(control.steps.empty());

    model.hidesAppWhenLastCloses = true;
    model.release();
    control.steps.clear();
    // Activating without a window reaches regular mode while nothing is tracked or held, so the
    // idle return has a mode to leave. Hiding is enabled above, which makes the missing hide step
    // meaningful: this path skips it.
    model.activate(nullptr);
    loop.advance(1s);
    control.steps.clear();
    model.returnToMenuBarIfIdle();
    EXPECT_EQ(control.steps, (Steps{"accessory"}));
}

TEST_F(AppWindowsModelTest, UntrackIsACloseAndUntrackingAStrangerChangesNothing)
{
    auto settings = window("settings");
    auto stranger = window("stranger");
    showSettled(settings);

    model.untrack(*stranger);
    EXPECT_TRUE(control.steps.empty());
    model.untrack(*settings);
    EXPECT_EQ(control.steps, (Steps{"accessory", "hide"}));
    EXPECT_EQ(settings->observers, 0);

    // A later close of the untracked window is no close any more.
    control.steps.clear();
    settings->close();
    EXPECT_TRUE(control.steps.empty());
}

TEST_F(AppWindowsModelTest, TrackAloneLeavesThePolicy)
{
    model.track(window("settings"));
    EXPECT_TRUE(control.steps.empty());
    EXPECT_TRUE(model.hasOpenWindows());
    EXPECT_FALSE(model.isIdle());
}

TEST_F(AppWindowsModelTest, ActivationStepsAndTheirWaits)
{
    struct Case {
        const char* name;
        ActivationPolicy start;
        bool activates;
        bool withWindow;
        Steps steps;
        std::chrono::milliseconds duration;
    };
    // The durations add up from stages: 150 ms after activate, 100 ms before it when the policy
    // had to change, and 100 ms more when activation had to be forced. From the menu bar, forced,
    // that is 100 + 150 + 100 = 350 ms; cooperative, it is 100 + 150 = 250.
    const Case cases[] = {
        {"from menu bar, forced", ActivationPolicy::accessory, false, true,
            {"regular", "activate", "force", "front panel"}, 350ms},
        {"from menu bar, cooperative", ActivationPolicy::accessory, true, true,
            {"regular", "activate", "front panel"}, 250ms},
        {"already regular", ActivationPolicy::regular, true, true, {"activate", "front panel"}, 150ms},
        {"no window", ActivationPolicy::accessory, true, false, {"regular", "activate"}, 250ms},
    };
    for (const Case& c : cases) {
        FakeControl fake;
        fake.policy = c.start;
        fake.activates = c.activates;
        AppWindowsModel subject(fake);
        auto panel = std::make_shared<FakeWindow>("panel", fake.steps);
        bool done = false;
        auto start = loop.now();
        std::chrono::milliseconds took{};
        subject.activate(c.withWindow ? panel : nullptr, [&] {
            done = true;
            // Taken inside the callback, so the rest of the one-second advance does not count.
            took = std::chrono::duration_cast<std::chrono::milliseconds>(loop.now() - start);
        });
        loop.advance(1s);
        EXPECT_TRUE(done) << c.name;
        EXPECT_EQ(fake.steps, c.steps) << c.name;
        EXPECT_EQ(took, c.duration) << c.name;
    }
}

TEST_F(AppWindowsModelTest, WindowGoneDuringActivationIsNotOrderedFront)
{
    auto settings = window("settings");
    model.activate(settings);
    // exists() turns false after the activation was requested but before its last stage, so that
    // stage has to ask again before bringing the window forward.
    settings->alive = false;
    loop.advance(1s);
    EXPECT_EQ(control.steps, (Steps{"regular", "activate"}));
}

TEST_F(AppWindowsModelTest, CloseDuringActivationFinishesTheActivationWithoutReopeningTheWindow)
{
    auto settings = window("settings");
    model.show(settings);
    loop.drain();
    settings->close();
    EXPECT_TRUE(model.isIdle());
    loop.advance(1s);
    // The fake stays alive after close(), so exists() alone would not stop the last stage; the
    // single front settings shows that a closed window is left alone.
    EXPECT_EQ(control.steps, (Steps{"regular", "front settings", "activate", "accessory", "hide"}));
}
