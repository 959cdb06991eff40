#include "app/switcher/TapGate.h"

#include "platform/events/InputEvent.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyModifiers.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <thread>
#include <variant>

using namespace lexora;
using platform::EventMark;
using platform::InputEvent;
using Case = TapMessage::Case;

namespace {

// The tap's own thread: runs each filter call there and waits for it, so the gate's state is
// shared between two threads exactly as in the program.
class TapThread {
public:
    TapThread()
        : thread_([this](std::stop_token stop) { run(stop); })
    {
    }
    ~TapThread()
    {
        // Asked under the lock, or the thread may check for it just before, miss the wake-up
        // and wait for ever.
        {
            std::lock_guard lock(mutex_);
            thread_.request_stop();
        }
        wake_.notify_all();
    }

    template <class Fn> auto call(Fn fn)
    {
        std::packaged_task<decltype(fn())()> task(std::move(fn));
        auto result = task.get_future();
        {
            std::lock_guard lock(mutex_);
            job_ = [&task] { task(); };
        }
        wake_.notify_all();
        return result.get();
    }

    // Filters `e` here, as the input thread does, telling whether the grab caught it.
    bool filter(TapGate& gate, const InputEvent& e, double at, bool grabbed)
    {
        return call([&] { return gate.filter(e, at, [](TapMessage) {}, grabbed); });
    }

private:
    void run(std::stop_token stop)
    {
        std::unique_lock lock(mutex_);
        while (!stop.stop_requested()) {
            wake_.wait(lock, [&] { return job_ || stop.stop_requested(); });
            if (auto job = std::exchange(job_, nullptr)) {
                lock.unlock();
                job();
                lock.lock();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_;
    std::jthread thread_;
};

InputEvent key(int64_t keyCode, bool down, EventMark mark = EventMark::none, std::string text = {})
{
    InputEvent e;
    e.kind = down ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
    e.keyCode = keyCode;
    e.xKeycode = uint32_t(keyCode + 8);
    e.mark = mark;
    e.text = text.empty() && down && keyCode != TapGate::kBackspace ? "k" + std::to_string(keyCode) : text;
    return e;
}
InputEvent click()
{
    InputEvent e;
    e.kind = InputEvent::Kind::buttonDown;
    e.button = 1;
    return e;
}

constexpr int64_t A = 0, S = 1, SPACE = TapGate::kSpace, BS = TapGate::kBackspace, SHIFT = 56;
constexpr auto R = EventMark::replay;

// One step: an event on the tap thread at a time (seconds), or a main-thread action.
struct Event {
    InputEvent event;
    double at = 0;
    bool swallowed = false;
    std::vector<Case> messages;
};
struct Take {
    bool force = false;
    double at = 0;
    std::vector<int64_t> keyCodes; // what is released, in order; key-ups negative
};
struct Act {
    std::function<void(TapGate::State&)> change;
};
// The input thread played a released key again.
struct Sent {
    int64_t keyCode = 0;
    bool down = true;
    double at = 0;
};
using Step = std::variant<Event, Take, Act, Sent>;

std::vector<int64_t> codes(const std::vector<TapGate::HeldKey>& keys)
{
    std::vector<int64_t> out;
    for (const auto& k : keys)
        out.push_back(k.isDown ? k.keyCode : -k.keyCode - 1000);
    return out;
}
constexpr int64_t up(int64_t keyCode) { return -keyCode - 1000; }

} // namespace

TEST(TapGate, ClassifiesHoldsAndReleasesAcrossTwoThreads)
{
    auto decide = [](TapGate::State& s) { s.decideOnSpace = true; };
    auto work = [](TapGate::State& s) { s.hold.working = true; };
    auto decided = [](TapGate::State& s) { s.hold.decisionMade(); };
    auto armUndo = [](TapGate::State& s) { s.undoArmed = true; };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } scenarios[] = {
        {"the switcher's typing passes unseen even while holding",
            {Act{work}, Event{key(A, true, EventMark::switcherTyping), 0, false, {}},
                Event{key(A, false, EventMark::switcherTyping), 0, false, {}}}},
        {"other own input passes and is reported on key-down only",
            {Act{work}, Event{key(9, true, EventMark::ownInput), 0, false, {Case::otherLexoraInput}},
                Event{key(9, false, EventMark::ownInput), 0, false, {}}}},
        {"key-ups pass or are held like key-downs but are never key messages",
            {Event{key(A, false), 0, false, {}}, Act{work}, Event{key(A, false), 0, true, {}}}},
        {"an armed undo swallows the first non-replayed Backspace only",
            {Act{armUndo}, Event{key(BS, true, R), 0, false, {Case::key}}, Act{armUndo},
                Event{key(BS, true), 0, true, {Case::undo}}, Event{key(BS, true), 0, false, {Case::key}}}},
        {"any other key-down disarms the undo",
            {Act{armUndo}, Event{key(A, true), 0, false, {Case::key}},
                Event{key(BS, true), 0, false, {Case::key}}}},
        {"modifier keys neither report nor disarm",
            {Act{armUndo}, Event{key(SHIFT, true), 0, false, {}},
                Event{key(BS, true), 0, true, {Case::undo}}}},
        {"a Space awaits a decision and holds what follows",
            {Act{decide}, Event{key(SPACE, true), 0, false, {Case::key}}, Event{key(A, true), 0, true, {}},
                Event{key(A, false), 0, true, {}}, Take{false, 0, {}}, Act{decided},
                Take{false, 0, {A, up(A)}}}},
        {"nothing is taken while working or replays are in flight; forced takes all",
            {Act{work}, Event{key(A, true), 0, true, {}}, Take{false, 0, {}}, Take{true, 0, {A}},
                Event{key(S, true), 0, true, {}}, Take{false, 0, {}}}},
        {"a release stops after the first held Space, with the key-ups of what it pressed",
            {Act{decide}, Act{work}, Event{key(A, true), 0, true, {}}, Event{key(SPACE, true), 0, true, {}},
                Event{key(S, true), 0, true, {}}, Event{key(SPACE, false), 0, true, {}},
                Event{key(A, false), 0, true, {}}, Event{key(S, false), 0, true, {}},
                Act{[](TapGate::State& s) { s.hold.working = false; }},
                Take{false, 0, {A, SPACE, up(SPACE), up(A)}}}},
        {"the fast sequence: held keys come back as replays, a key typed meanwhile waits for them",
            {Act{decide}, Event{key(A, true), 0, false, {Case::key}},
                Event{key(SPACE, true), 0, false, {Case::key}}, Event{key(S, true), 0, true, {}},
                Event{key(S, false), 0, true, {}}, Act{decided}, Take{false, 0.1, {S, up(S)}},
                Event{key(S, true, R), 0.15, false, {Case::key}}, Event{key(A, true), 0.2, true, {}},
                Event{key(S, false, R), 0.25, false, {Case::releaseHeld}}, Take{false, 0.3, {A}}}},
        {"replays missing for over 0.5 s: the next key passes, holding stops, reported once",
            {Act{work}, Event{key(A, true), 0, true, {}},
                Act{[](TapGate::State& s) { s.hold.working = false; }}, Take{false, 1.0, {A}},
                Act{[](TapGate::State& s) { s.hold.sent(1, 1.0); }},
                Event{key(S, true), 1.6, false, {Case::key, Case::replaysLost}}, Act{work},
                Event{key(S, true), 1.7, false, {Case::key}}}},
        {"a lost replay times out from its own send, not from keys played after it that came back",
            {Act{work}, Event{key(A, true), 0, true, {}}, Act{[](TapGate::State& s) { s.hold.working = false; }},
                Take{false, 1.0, {A}}, Sent{A, true, 1.0}, Event{key(S, true), 1.1, true, {}},
                Take{true, 1.3, {S}}, Sent{S, true, 1.3}, Event{key(S, true, R), 1.35, false, {Case::key}},
                Event{key(S, false), 1.6, false, {Case::replaysLost}}}},
        {"a click passes and is reported without touching the hold",
            {Act{work}, Event{click(), 0, false, {Case::mouseDown}}, Take{true, 0, {}}}},
        {"secure input: nothing held, nothing reported",
            {Act{[](TapGate::State& s) {
                 s.secure = true;
                 s.decideOnSpace = true;
             }},
                Event{key(SPACE, true), 0, false, {}}, Event{key(A, true), 0, false, {}}}},
        {"a window-system grab decides: grabbed keys are held, keys it let through pass",
            {Act{work}, Event{key(A, true), 0, false, {Case::key}},
                Act{[](TapGate::State& s) { s.hold.working = false; }},
                Event{key(S, true), 0, true, {Case::releaseHeld}}, Take{false, 0, {S}}}},
        {"a window-system grab keeps a key before the Backspace: the undo is over",
            {Act{armUndo}, Event{key(SHIFT, true), 0, false, {}},
                Event{key(A, true), 0, true, {Case::releaseHeld}},
                Event{key(BS, true), 0, true, {Case::releaseHeld}}}},
        {"a window-system grab was not taken for an armed undo: its Backspace still undoes",
            {Act{armUndo}, Event{key(BS, true), 0, true, {Case::undo}}}},
    };
    for (const auto& scenario : scenarios) {
        TapGate gate;
        TapThread tap;
        // The grab scenarios' events carry the grab's answer.
        const bool withGrab = std::string(scenario.name).starts_with("a window-system grab");
        int eventIndex = 0;
        for (const Step& step : scenario.steps) {
            if (auto* e = std::get_if<Event>(&step)) {
                std::optional<bool> grabbed;
                if (withGrab)
                    grabbed = eventIndex++ > 0;
                auto [swallowed, messages] = tap.call([&] {
                    std::vector<Case> sent;
                    bool held = gate.filter(
                        e->event, e->at, [&](TapMessage m) { sent.push_back(m.kind()); }, grabbed);
                    return std::pair{held, sent};
                });
                EXPECT_EQ(swallowed, e->swallowed) << scenario.name << ", key " << e->event.keyCode;
                EXPECT_EQ(messages, e->messages) << scenario.name << ", key " << e->event.keyCode;
            } else if (auto* t = std::get_if<Take>(&step)) {
                EXPECT_EQ(codes(gate.takeHeld(t->force, t->at)), t->keyCodes) << scenario.name;
            } else if (auto* played = std::get_if<Sent>(&step)) {
                tap.call([&] { gate.sent(uint32_t(played->keyCode + 8), played->down, played->at); });
            } else {
                gate.update(std::get<Act>(step).change);
            }
        }
    }
}

TEST(TapGate, KeyMessagesCarryTheWholeTextAndTheModifiers)
{
    TapGate gate;
    auto e = key(A, true, EventMark::none, "👩‍👩‍👧‍👦 and more than eight units");
    e.heldKeys = {SHIFT};
    e.capsLock = true;
    std::vector<TapMessage> sent;
    gate.filter(e, 0, [&](TapMessage m) { sent.push_back(m); });
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].tapKey().text, e.text);
    EXPECT_EQ(sent[0].tapKey().modifiers, platform::KeyModifiers::shift);
    EXPECT_TRUE(sent[0].tapKey().capsLock);
    EXPECT_TRUE(sent[0].tapKey().isHardware);

    gate.update([](TapGate::State& s) { s.hold.working = true; });
    gate.filter(e, 0, [](TapMessage) {});
    gate.update([](TapGate::State& s) { s.hold.working = false; });
    auto held = gate.takeHeld(false, 0);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].text, e.text);
}

TEST(TapGate, HeldKeysGoBackByTheirDeadlineEvenWhenTheMainThreadIsStuck)
{
    const struct {
        const char* name;
        std::function<void(TapGate::State&)> hold;
        double deadline;
    } cases[] = {
        {"decision pending", [](TapGate::State& s) { s.hold.awaitDecision(); }, TapGate::kDecisionDeadline},
        {"fix running", [](TapGate::State& s) { s.hold.working = true; }, TapGate::kFixDeadline},
    };
    for (const auto& c : cases) {
        TapGate gate;
        TapThread tap;
        gate.update(c.hold);
        auto filter = [&](InputEvent e, double at) {
            return tap.call([&] { return gate.filter(e, at, [](TapMessage) {}); });
        };
        EXPECT_TRUE(filter(key(A, true), 10.0)) << c.name;
        EXPECT_TRUE(filter(key(A, false), 10.1)) << c.name;
        EXPECT_EQ(gate.nextDeadline(), 10.0 + c.deadline) << c.name;
        EXPECT_TRUE(tap.call([&] { return gate.overdue(10.0 + c.deadline - 0.01); }).empty()) << c.name;
        EXPECT_EQ(codes(tap.call([&] { return gate.overdue(10.0 + c.deadline); })),
            (std::vector<int64_t>{A, up(A)}))
            << c.name;
        EXPECT_FALSE(gate.wantsHold()) << c.name;
        // The replays come back and new keys pass while the main thread is still behind.
        EXPECT_FALSE(filter(key(A, true, R), 11.2)) << c.name;
        EXPECT_FALSE(filter(key(A, false, R), 11.2)) << c.name;
        EXPECT_FALSE(filter(key(S, true), 11.3)) << c.name;
        gate.caughtUp();
        EXPECT_FALSE(gate.wantsHold()) << c.name << ": still deciding";
        gate.update([](TapGate::State& s) {
            s.hold.decisionMade();
            s.hold.working = false;
        });
        gate.caughtUp();
        gate.update([](TapGate::State& s) { s.hold.working = true; });
        EXPECT_TRUE(gate.wantsHold()) << c.name << ": holding again";
    }
}

// On a busy machine the main thread takes the first held keys just as the rest fall due, and the
// tap gives those back. Given back before the first are on their way, they would be played ahead
// of them.
TEST(TapGate, OverdueKeysWaitForTheKeysTakenBeforeThemToBeHandedOver)
{
    TapGate gate;
    TapThread tap;
    gate.update([](TapGate::State& s) {
        s.decideOnSpace = true;
        s.hold.awaitDecision();
    });
    for (auto [code, at] : {std::pair{SPACE, 10.0}, {A, 10.1}, {S, 10.2}}) {
        EXPECT_TRUE(tap.filter(gate, key(code, true), at, true));
        EXPECT_TRUE(tap.filter(gate, key(code, false), at, true));
    }
    gate.update([](TapGate::State& s) { s.hold.decisionMade(); });

    const double late = 10.0 + TapGate::kDecisionDeadline + 1;
    std::vector<int64_t> handedOver, givenBackMeanwhile;
    gate.handOverHeld(false, late, [&](const std::vector<TapGate::HeldKey>& keys) {
        handedOver = codes(keys);
        EXPECT_EQ(gate.nextDeadline(), std::nullopt);
        givenBackMeanwhile = codes(tap.call([&] { return gate.overdue(late); }));
    });
    EXPECT_EQ(handedOver, (std::vector<int64_t>{SPACE, up(SPACE)}));
    EXPECT_EQ(givenBackMeanwhile, std::vector<int64_t>{});
    EXPECT_EQ(
        codes(tap.call([&] { return gate.overdue(late); })), (std::vector<int64_t>{A, up(A), S, up(S)}));
}

// Keys held during a fix that took longer than a decision may are not overdue as it ends: the
// main thread releases them a Space at a time, and the words between are decided on.
TEST(TapGate, KeysHeldDuringLongWorkWaitAsForADecisionFromItsEnd)
{
    TapGate gate;
    TapThread tap;
    gate.update([](TapGate::State& s) { s.decideOnSpace = true; });
    gate.startWork(std::chrono::milliseconds(2000));
    for (auto [code, at] : {std::pair{SPACE, 10.0}, {A, 10.1}}) {
        EXPECT_TRUE(tap.filter(gate, key(code, true), at, true));
        EXPECT_TRUE(tap.filter(gate, key(code, false), at, true));
    }
    EXPECT_EQ(gate.nextDeadline(), 10.0 + TapGate::kFixDeadline + 2.0);
    gate.endWork(12.0);
    EXPECT_EQ(gate.nextDeadline(), 12.0 + TapGate::kDecisionDeadline);
    EXPECT_EQ(codes(tap.call([&] { return gate.overdue(12.1); })), std::vector<int64_t>{});
    EXPECT_EQ(codes(gate.takeHeld(false, 12.1)), (std::vector<int64_t>{SPACE, up(SPACE)}));
}

// Shift went down before the keyboard was grabbed for an armed undo and comes up inside the grab:
// the application must see it come up at once, and nothing may wait for that replay forever.
TEST(TapGate, AKeyUpTheGrabCaughtGoesBackAtOnce)
{
    TapGate gate;
    TapThread tap;
    auto filter = [&](InputEvent e, double at, bool grabbed) { return tap.filter(gate, e, at, grabbed); };
    EXPECT_FALSE(filter(key(SHIFT, true), 10.0, false));
    gate.update([](TapGate::State& s) { s.undoArmed = true; });
    EXPECT_TRUE(filter(key(SHIFT, false), 10.1, true));
    EXPECT_EQ(gate.nextDeadline(), 0.0);
    EXPECT_EQ(codes(tap.call([&] { return gate.overdue(10.1); })), std::vector<int64_t>{up(SHIFT)});
    EXPECT_EQ(gate.nextDeadline(), std::nullopt);

    EXPECT_FALSE(filter(key(SHIFT, false, R), 10.12, false));
    EXPECT_TRUE(filter(key(A, true), 10.2, true));
    EXPECT_EQ(codes(gate.takeHeld(false, 10.3)), std::vector<int64_t>{A});
}

// Space went down to the application and is held down inside the grab while a fix waits: the
// application sees it come up before its repeats are played, either with the first repeat (which
// reached the application as well) or as the fix starts; each later repeat is held after an up of
// its own, and the user's key-up behind them.
TEST(TapGate, AKeyHeldDownInsideTheGrabComesUpForTheApplicationBeforeItsRepeats)
{
    const struct {
        const char* name;
        bool fixLetsItUp;
        std::vector<int64_t> played;
    } cases[] = {
        {"the first repeat lets it up", false, {SPACE, up(SPACE), SPACE, up(SPACE)}},
        {"the fix lets it up", true, {SPACE, up(SPACE), SPACE, up(SPACE), SPACE, up(SPACE)}},
    };
    for (const auto& c : cases) {
        TapGate gate;
        TapThread tap;
        auto filter = [&](InputEvent e, double at, bool grabbed) { return tap.filter(gate, e, at, grabbed); };
        // The key-ups given back at once, by X key code.
        auto givenBack = [&](double at) {
            std::vector<uint32_t> out;
            for (const auto& k : tap.call([&] { return gate.overdue(at); }))
                out.push_back(k.isDown ? 0 : k.xKeycode);
            return out;
        };
        const std::vector<uint32_t> spaceUp{key(SPACE, false).xKeycode};
        EXPECT_FALSE(filter(key(SPACE, true), 10.0, false)) << c.name;
        gate.update([](TapGate::State& s) { s.hold.working = true; });
        if (c.fixLetsItUp) {
            gate.releaseKeysHeldDown(10.1);
            EXPECT_EQ(givenBack(10.1), spaceUp) << c.name;
            EXPECT_TRUE(filter(key(SPACE, true), 10.2, true)) << c.name;
        } else {
            EXPECT_FALSE(filter(key(SPACE, true), 10.2, true)) << c.name;
            EXPECT_EQ(givenBack(10.2), spaceUp) << c.name;
        }
        EXPECT_FALSE(filter(key(SPACE, false, R), 10.21, false)) << c.name;
        EXPECT_TRUE(filter(key(SPACE, true), 10.24, true)) << c.name;
        EXPECT_TRUE(filter(key(SPACE, true), 10.28, true)) << c.name;
        EXPECT_TRUE(filter(key(SPACE, false), 10.3, true)) << c.name;
        EXPECT_TRUE(givenBack(10.3).empty()) << c.name;
        gate.update([](TapGate::State& s) { s.hold.working = false; });
        EXPECT_EQ(codes(gate.takeHeld(true, 10.4)), c.played) << c.name;
    }
}

// A Space held through a fix whose text the fix left to it: pressed again after the fix, and let
// go there too when the user let go meanwhile. Its played press is no new key of the user's: the
// buffer has its space, and the fix's undo stays armed.
TEST(TapGate, ASpaceWhoseTextTheFixLeftToItIsPressedAgainOnceAndUnreported)
{
    const struct {
        const char* name;
        bool letGoDuringTheFix;
        std::vector<int64_t> played;
    } cases[] = {
        {"still held after the fix", false, {SPACE}},
        {"let go during the fix", true, {SPACE, up(SPACE)}},
    };
    for (const auto& c : cases) {
        TapGate gate;
        TapThread tap;
        // Keys with the server's own key codes: the gate finds the held key by its position.
        auto space = [](bool down, EventMark mark = EventMark::none) {
            InputEvent e = key(SPACE, down, mark, down ? " " : "");
            e.xKeycode = *platform::KeyCodes::xKeycode(SPACE);
            return e;
        };
        auto messages = [&](InputEvent e, double at, bool grabbed) {
            return tap.call([&] {
                std::vector<Case> out;
                gate.filter(e, at, [&](TapMessage m) { out.push_back(m.kind()); }, grabbed);
                return out;
            });
        };
        EXPECT_EQ(messages(space(true), 10.0, false), std::vector<Case>{Case::key}) << c.name;
        gate.update([](TapGate::State& s) {
            s.hold.working = true;
            s.undoArmed = true;
        });
        gate.releaseKeysHeldDown(10.1);
        EXPECT_EQ(codes(tap.call([&] { return gate.overdue(10.1); })), std::vector<int64_t>{up(SPACE)}) << c.name;
        EXPECT_FALSE(gate.leaveToPressAgain(A)) << c.name;
        EXPECT_TRUE(gate.leaveToPressAgain(SPACE)) << c.name;
        if (c.letGoDuringTheFix)
            messages(space(false), 10.2, true);
        gate.update([](TapGate::State& s) { s.hold.working = false; });
        EXPECT_EQ(codes(gate.pressKeysStillHeld(10.3)), c.played) << c.name;
        EXPECT_EQ(messages(space(true, R), 10.31, false), std::vector<Case>{}) << c.name;
        EXPECT_TRUE(gate.read([](const TapGate::State& s) { return s.undoArmed; })) << c.name;
    }
}

// Space held for a decision and let go as the held keys, its press among them, are played again:
// its release waits behind them while its press reaches the application. As a fix starts, that
// release goes out at once, or the fix's own Space would find the key down there. A release played
// with its press, or one behind a press of its own still held, keeps its place.
TEST(TapGate, ASpaceLetGoBehindItsPlayedPressComesUpAsTheFixStarts)
{
    const struct {
        const char* name;
        bool letGoBeforeTheRelease;
        bool pressedAgain;
        std::vector<int64_t> givenBack;
        std::vector<int64_t> playedAfter;
    } cases[] = {
        {"let go as its press is played", false, false, {up(SPACE)}, {}},
        {"let go before the release", true, false, {}, {}},
        {"pressed again after it", false, true, {up(SPACE)}, {SPACE, up(SPACE)}},
    };
    for (const auto& c : cases) {
        TapGate gate;
        TapThread tap;
        auto filter = [&](InputEvent e, double at, bool grabbed) { return tap.filter(gate, e, at, grabbed); };
        gate.update([](TapGate::State& s) {
            s.decideOnSpace = true;
            s.hold.awaitDecision();
        });
        EXPECT_TRUE(filter(key(A, true), 10.0, true)) << c.name;
        EXPECT_TRUE(filter(key(A, false), 10.01, true)) << c.name;
        EXPECT_TRUE(filter(key(SPACE, true), 10.02, true)) << c.name;
        if (c.letGoBeforeTheRelease) {
            EXPECT_TRUE(filter(key(SPACE, false), 10.03, true)) << c.name;
        }
        gate.update([](TapGate::State& s) { s.hold.decisionMade(); });
        const std::vector<int64_t> released = codes(gate.takeHeld(false, 10.04));
        EXPECT_EQ(released.size(), c.letGoBeforeTheRelease ? 4u : 3u) << c.name;
        if (!c.letGoBeforeTheRelease) {
            EXPECT_TRUE(filter(key(SPACE, false), 10.05, true)) << c.name;
        }
        if (c.pressedAgain) {
            EXPECT_TRUE(filter(key(SPACE, true), 10.06, true)) << c.name;
            EXPECT_TRUE(filter(key(SPACE, false), 10.07, true)) << c.name;
        }
        for (const InputEvent& played : {key(A, true, R), key(A, false, R), key(SPACE, true, R)}) {
            EXPECT_FALSE(filter(played, 10.08, false)) << c.name;
        }
        if (c.letGoBeforeTheRelease) {
            EXPECT_FALSE(filter(key(SPACE, false, R), 10.08, false)) << c.name;
        }
        // The Space's decision starts a fix.
        gate.update([](TapGate::State& s) {
            s.hold.decisionMade();
            s.hold.working = true;
        });
        gate.releaseKeysHeldDown(10.1);
        EXPECT_EQ(codes(tap.call([&] { return gate.overdue(10.1); })), c.givenBack) << c.name;
        gate.update([](TapGate::State& s) { s.hold.working = false; });
        EXPECT_EQ(codes(gate.takeHeld(true, 10.2)), c.playedAfter) << c.name;
    }
}

// Shift went down to the application before the grab took hold after a Space, and comes up
// inside it: a letter typed under it and held for the decision is played with Shift down again,
// or the capital is lost. With nothing held under it, it comes up at once.
TEST(TapGate, AShiftThatWentDownBeforeTheGrabStillShiftsTheLettersHeldUnderIt)
{
    const struct {
        const char* name;
        bool letterUnderShift;
        std::vector<int64_t> givenBack;
        std::vector<int64_t> played;
    } cases[] = {
        {"a letter typed under it", true, {}, {SHIFT, A, up(A), up(SHIFT)}},
        {"a letter typed after it", false, {up(SHIFT)}, {A, up(A)}},
    };
    for (const auto& c : cases) {
        TapGate gate;
        TapThread tap;
        auto filter = [&](InputEvent e, double at, bool grabbed) { return tap.filter(gate, e, at, grabbed); };
        auto shifted = [](InputEvent e) {
            e.heldKeys = {SHIFT};
            return e;
        };
        gate.update([](TapGate::State& s) { s.decideOnSpace = true; });
        EXPECT_FALSE(filter(key(SPACE, true), 10.0, false)) << c.name;
        EXPECT_FALSE(filter(key(SHIFT, true), 10.1, false)) << c.name;
        if (c.letterUnderShift) {
            EXPECT_TRUE(filter(shifted(key(A, true)), 10.15, true)) << c.name;
            EXPECT_TRUE(filter(shifted(key(A, false)), 10.17, true)) << c.name;
            EXPECT_TRUE(filter(key(SHIFT, false), 10.2, true)) << c.name;
        } else {
            EXPECT_TRUE(filter(key(SHIFT, false), 10.15, true)) << c.name;
            EXPECT_TRUE(filter(key(A, true), 10.17, true)) << c.name;
            EXPECT_TRUE(filter(key(A, false), 10.2, true)) << c.name;
        }
        EXPECT_EQ(codes(tap.call([&] { return gate.overdue(10.2); })), c.givenBack) << c.name;
        gate.update([](TapGate::State& s) { s.hold.decisionMade(); });
        if (!c.givenBack.empty())
            filter(key(SHIFT, false, R), 10.22, false);
        EXPECT_EQ(codes(gate.takeHeld(false, 10.3)), c.played) << c.name;
    }
}

// A click while the gate holds: the keys held after it go where the click leaves the focus, those
// held before it, and a replay held again, to the window they were typed in. A click while
// nothing is held leaves the next hold alone.
TEST(TapGate, KeysHeldAfterAClickInTheHoldFollowIt)
{
    auto decide = [](TapGate::State& s) { s.decideOnSpace = true; };
    auto work = [](TapGate::State& s) { s.hold.working = true; };
    const struct {
        const char* name;
        std::vector<std::variant<InputEvent, std::function<void(TapGate::State&)>>> steps;
        // The held keys, in order, and whether each follows the click.
        std::vector<std::pair<int64_t, bool>> held;
    } cases[] = {
        {"keys before and after a click behind a Space",
            {decide, key(SPACE, true), key(A, true), click(), key(S, true)}, {{A, false}, {S, true}}},
        {"a click while a fix works", {work, click(), key(A, true), key(S, true)}, {{A, true}, {S, true}}},
        {"a replay held again after the click", {work, click(), key(S, true), key(A, true, R)},
            {{A, false}, {S, true}}},
        {"a click before the hold", {decide, click(), key(SPACE, true), key(A, true)}, {{A, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapGate gate;
        for (const auto& step : c.steps) {
            if (const auto* e = std::get_if<InputEvent>(&step))
                gate.filter(*e, 1.0, [](TapMessage) {});
            else
                gate.update(std::get<1>(step));
        }
        const auto held = gate.read([](const TapGate::State& s) {
            std::vector<std::pair<int64_t, bool>> out;
            for (const auto& k : s.hold.held)
                out.emplace_back(k.keyCode, k.followsClick);
            return out;
        });
        EXPECT_EQ(held, c.held);
    }
}
