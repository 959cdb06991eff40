// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include "tests/support/MainLoopFixture.h"
#include "tests/support/Requirement.h"
#include <gtest/gtest.h>

#include "platform/events/EventMark.h"
#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/InputEvent.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/keys/X11KeySender.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbPointer.h"
#include "tests/support/XvfbServer.h"

#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace platform;

namespace {

// Gives the X keycode for a key position. The optional is dereferenced unchecked, so a test may
// pass only positions that KeyCodes knows; those used here include 0 for A, 49 for Space, 55 for
// Ctrl and 56 for Shift.
uint32_t x(int64_t position) { return *KeyCodes::xKeycode(position); }

// The part of an event that tests compare as whole sequences. For a click, keycode holds the
// button number instead.
struct Seen {
    InputEvent::Kind kind;
    uint32_t keycode;
    InputSource source;
    EventMark mark;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print readable sequences when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << (s.kind == InputEvent::Kind::keyDown ? "down "
                   : s.kind == InputEvent::Kind::keyUp ? "up "
                                                       : "click ")
               << s.keycode << " source " << int(s.source) << " mark " << int(s.mark);
}

// Gives each test its own X server, queue and input thread, and records every event the listener
// hears. Both vectors grow together, so an index means the same event in each. Members are
// destroyed in reverse order: the subscription goes before the thread, and the thread before the
// queue and the server it was started with.
class X11InputThreadTest : public test::MainLoopTest {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(server.display(), "Xvfb is not available");
        thread = X11InputThread::start(server.name(), queue);
        ASSERT_TRUE(thread) << "XInput 2.1, XTEST and XKEYBOARD are part of every Xvfb";
        subscription = thread->listen([this](const InputEvent& e) {
            events.push_back(e);
            seen.push_back({e.kind, e.kind == InputEvent::Kind::buttonDown ? uint32_t(e.button) : e.xKeycode,
                e.source, e.mark});
        });
    }

    // Runs the main loop until at least count events have been heard, or gives up after five
    // seconds. Success does not mean that no more will follow; a test that cares checks the exact
    // size or sequence.
    bool waitFor(size_t count)
    {
        return loop.runUntil([&] { return seen.size() >= count; }, std::chrono::seconds(5));
    }

    test::XvfbServer server;
    ExpectedEventQueue queue;
    std::unique_ptr<X11InputThread> thread;
    base::Subscription subscription;
    std::vector<InputEvent> events;
    std::vector<Seen> seen;
};

} // namespace

TEST_F(X11InputThreadTest, TellsTheUsersKeysFromOursAndFromOtherPrograms)
{
    // This keyboard is a device apart from XTEST, which is why its keys count as the user's.
    test::XvfbKeyboard user(server.display());
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");
    // The sender shares the queue with the input thread: what it announces there is what the
    // thread recognises as ours.
    auto sender = X11KeySender::open(server.name(), queue);
    ASSERT_TRUE(sender);

    // Three connections: the server orders each one's requests, not the three together.
    user.key(x(0), true);
    user.key(x(0), false);
    // Waiting after each source fixes the order between the connections, so the sequence below can
    // be compared exactly.
    ASSERT_TRUE(waitFor(2));
    sender->press(1, 0); // S, ours
    ASSERT_TRUE(waitFor(4));
    // These keys go through XTEST like ours but are not announced in the queue, and that alone
    // makes them foreign.
    XTestFakeKeyEvent(server.display(), x(2), True, CurrentTime); // D, another program's
    XTestFakeKeyEvent(server.display(), x(2), False, CurrentTime);
    // Xlib only buffers the fake keys; without the flush the wait could run out before the server
    // gets them.
    XFlush(server.display());
    ASSERT_TRUE(waitFor(6));

    using K = InputEvent::Kind;
    EXPECT_EQ(seen,
        (std::vector<Seen>{{K::keyDown, x(0), InputSource::user, EventMark::none},
            {K::keyUp, x(0), InputSource::user, EventMark::none},
            {K::keyDown, x(1), InputSource::own, EventMark::ownInput},
            {K::keyUp, x(1), InputSource::own, EventMark::ownInput},
            {K::keyDown, x(2), InputSource::foreign, EventMark::none},
            {K::keyUp, x(2), InputSource::foreign, EventMark::none}}));
    // keyCode is the key position, not the X keycode. The held keys already include the pressed
    // key at its own press and are empty again once it is up.
    EXPECT_EQ(events[0].keyCode, 0);
    EXPECT_EQ(events[0].text, "a");
    EXPECT_EQ(events[0].heldKeys, std::vector<int64_t>{0});
    EXPECT_TRUE(events[1].heldKeys.empty());
    EXPECT_LE(events[0].timeMs, events[1].timeMs);
    // Every announced key was matched by an event, so none is left over to claim a later one.
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(X11InputThreadTest, HeldModifiersAreReleasedBeforeOurCombinationAndStayUp)
{
    test::XvfbKeyboard user(server.display());
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");
    auto sender = X11KeySender::open(server.name(), queue);
    ASSERT_TRUE(sender);

    // The command modifier is played as Ctrl, which is why position 55 shows up in the expected
    // sequence.
    const uint32_t shift = x(56), ctrl = x(55), v = x(9);
    user.key(shift, true);
    ASSERT_TRUE(waitFor(1));
    // The user's Shift must be down at the server before the combination is sent, or there would
    // be nothing to release first.
    XSync(server.display(), False);
    sender->press(9, KeyModifiers::command);
    // One event is the user's Shift; the other five are Shift up, Ctrl down, V down, V up and Ctrl
    // up.
    ASSERT_TRUE(waitFor(6));

    using K = InputEvent::Kind;
    EXPECT_EQ(seen,
        (std::vector<Seen>{{K::keyDown, shift, InputSource::user, EventMark::none},
            {K::keyUp, shift, InputSource::own, EventMark::ownInput},
            {K::keyDown, ctrl, InputSource::own, EventMark::ownInput},
            {K::keyDown, v, InputSource::own, EventMark::ownInput},
            {K::keyUp, v, InputSource::own, EventMark::ownInput},
            {K::keyUp, ctrl, InputSource::own, EventMark::ownInput}}));
    // The V went down with Ctrl alone.
    EXPECT_EQ(events[3].heldKeys, (std::vector<int64_t>{55, 9}));
    // The server reports the keyboard as 256 bits, one per keycode, eight to a byte. Keycode 50,
    // for example, is bit 2 of byte 6.
    char keys[32] = {};
    XQueryKeymap(server.display(), keys);
    EXPECT_FALSE(keys[shift / 8] & (1 << (shift % 8))) << "Shift was pressed again";
}

// A fix types on one connection of ours while the input thread plays a held key again on its
// own: the server may take the later queued replay first, and it is still ours.
TEST_F(X11InputThreadTest, AReplayTheServerTakesBeforeAnotherConnectionsKeysIsStillOurs)
{
    // A second connection has an output buffer of its own, so its keys can be held back while the
    // input thread's go out.
    Display* typer = XOpenDisplay(server.name().c_str());
    ASSERT_TRUE(typer);
    const uint32_t backspace = x(51), a = x(0);
    // Queued and written, but not yet sent to the server.
    for (bool down : {true, false}) {
        // The connection pointer is passed along because the queue keeps a separate order for each
        // connection.
        queue.push(backspace, down, EventMark::switcherTyping, typer);
        XTestFakeKeyEvent(typer, backspace, down ? True : False, CurrentTime);
    }
    // Two events can arrive now, and they must be the replayed ones, as the backspace is still in
    // the other connection's buffer. The flush afterwards lets it through, so the arrival order is
    // the reverse of the queue's.
    thread->replay({{a, true}, {a, false}});
    ASSERT_TRUE(waitFor(2));
    XFlush(typer);
    ASSERT_TRUE(waitFor(4));
    XCloseDisplay(typer);

    using K = InputEvent::Kind;
    EXPECT_EQ(seen,
        (std::vector<Seen>{{K::keyDown, a, InputSource::own, EventMark::replay},
            {K::keyUp, a, InputSource::own, EventMark::replay},
            {K::keyDown, backspace, InputSource::own, EventMark::switcherTyping},
            {K::keyUp, backspace, InputSource::own, EventMark::switcherTyping}}));
    EXPECT_EQ(queue.size(), 0u);
}

TEST_F(X11InputThreadTest, ReportsClicksButNotTheWheel)
{
    // In X, buttons 4 to 7 are the wheel's directions. They are placed before and between the real
    // clicks of 1 and 3, so a wheel event that slipped through would shift the sequence.
    for (unsigned int button : {4u, 5u, 1u, 6u, 3u}) {
        XTestFakeButtonEvent(server.display(), button, True, CurrentTime);
        XTestFakeButtonEvent(server.display(), button, False, CurrentTime);
    }
    // A key after the clicks marks the end: whatever the wheel made has arrived by then.
    XTestFakeKeyEvent(server.display(), x(0), True, CurrentTime);
    XFlush(server.display());
    ASSERT_TRUE(waitFor(3));
    // waitFor accepts more than three events, so the exact count is asserted separately: two
    // clicks and the key. Button releases are not reported either.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].keycode, 1u);
    EXPECT_EQ(seen[1].keycode, 3u);
    EXPECT_EQ(seen[2].kind, InputEvent::Kind::keyDown);
    EXPECT_EQ(seen[0].kind, InputEvent::Kind::buttonDown);
}

TEST_F(X11InputThreadTest, KeysTypeInTheKeymapTheServerHasNow)
{
    test::XvfbKeyboard user(server.display());
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");
    // Keys from the other device switch the server's keyboard without a new keymap; setxkbmap
    // brings one.
    struct Step {
        const char* layout; // nullptr: the layout stays
        bool fromXTest;
        const char* text;
    };
    // Each step presses the key at position 0 and names the text it must give. After the change to
    // "ru" the letter stays ф whichever device types it, and after the change back the first key
    // comes from XTEST, so the new layout must hold there as well.
    const Step steps[] = {{"us", false, "a"}, {"ru", false, "ф"}, {nullptr, true, "ф"}, {nullptr, false, "ф"},
        {"us", true, "a"}, {nullptr, false, "a"}};
    for (const Step& step : steps) {
        if (step.layout) {
            std::string command = "setxkbmap -display " + server.name() + " -layout " + step.layout;
            // The command has finished when system returns, so the layout is changed before the
            // key is sent.
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
        // This is the index the press will get; the release follows at the next one.
        const size_t before = events.size();
        if (step.fromXTest) {
            XTestFakeKeyEvent(server.display(), x(0), True, CurrentTime);
            XTestFakeKeyEvent(server.display(), x(0), False, CurrentTime);
            XFlush(server.display());
        } else {
            user.key(x(0), true);
            user.key(x(0), false);
        }
        ASSERT_TRUE(waitFor(before + 2));
        EXPECT_EQ(events[before].text, step.text)
            << (step.layout ? step.layout : "same layout") << (step.fromXTest ? ", XTest" : ", keyboard");
    }
}

// The hold ends between a key's press, which it kept, and its release, which goes straight to the
// application: the press played again comes up with it, and the key is not left down (the server
// would drop the key's next press, a fix's own Space say).
TEST_F(X11InputThreadTest, AKeyLetGoBeforeItsKeptPressIsPlayedAgainIsNotLeftDown)
{
    test::XvfbKeyboard user(server.display());
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");
    const uint32_t space = x(49);
    // These are atomic because the test polls them without running the main loop, while the
    // interceptor's callbacks change them from the input thread.
    std::atomic<bool> hold{true};
    std::atomic<int> keptPresses{0}, releases{0}, replayedPresses{0};
    auto interceptor = std::make_shared<X11InputThread::Interceptor>();
    interceptor->wantsHold = [&] { return hold.load(); };
    // Returning true keeps an event from the application. Only grabbed presses are kept here, so
    // the release always passes. An empty grabbed compares unequal to true and counts as not
    // grabbed.
    interceptor->filter = [&](const InputEvent& event, double, std::optional<bool> grabbed) {
        const bool down = event.kind == InputEvent::Kind::keyDown;
        if (event.mark == EventMark::replay && down)
            ++replayedPresses;
        // Limiting this to the user's source keeps the release that belongs to the replay out of
        // the count.
        if (event.source == InputSource::user && !down)
            ++releases;
        if (grabbed == true && down) {
            ++keptPresses;
            return true;
        }
        return false;
    };
    thread->intercept(interceptor);
    // Held keys post nothing: the test polls.
    auto until = [](const std::function<bool()>& done) {
        // The time limit turns a missed event into a failed assertion instead of an endless loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    // The key must not be pressed before the hold is in force, or its press would go straight to
    // the application and not be kept.
    ASSERT_TRUE(until([&] { return thread->isHolding(); }));
    user.key(space, true);
    ASSERT_TRUE(until([&] { return keptPresses == 1; }));
    // wantsHold now answers false, and wake makes the thread ask again without waiting for an
    // event. The release must come after the hold has ended, hence the wait before it.
    hold = false;
    thread->wake();
    ASSERT_TRUE(until([&] { return !thread->isHolding(); }));
    user.key(space, false);
    ASSERT_TRUE(until([&] { return releases == 1; }));
    // Only the press is handed over. The user's release has already gone by, so the thread itself
    // has to see that the key comes up.
    thread->replay({{space, true}});
    ASSERT_TRUE(until([&] { return replayedPresses == 1; }));
    thread->stopIntercepting(interceptor);

    XSync(server.display(), False);
    char keys[32] = {};
    XQueryKeymap(server.display(), keys);
    EXPECT_FALSE(keys[space / 8] & (1 << (space % 8))) << "Space is left down";
}

// Keys the server took before the call reach the listeners first, and a hold asked for before it
// is in force when it runs: whatever the thread had read by then.
TEST_F(X11InputThreadTest, AfterPendingEventsComesBehindEveryKeyTypedBeforeAndInsideTheHold)
{
    test::XvfbKeyboard user(server.display());
    LEXORA_REQUIRE(user.isAvailable(), "Xvfb has no keyboard device of its own");
    auto interceptor = std::make_shared<X11InputThread::Interceptor>();
    interceptor->wantsHold = [] { return true; };
    std::atomic<int> kept{0};
    interceptor->filter = [&](const InputEvent&, double, std::optional<bool> grabbed) {
        // Adds one for a grabbed event and nothing for others, so kept counts what the hold took.
        kept += grabbed == true;
        return grabbed == true;
    };
    constexpr size_t kKeys = 20;
    for (size_t i = 0; i < kKeys; ++i) {
        user.key(x(0), true);
        user.key(x(0), false);
    }
    // The server must have all the keys before the hold is asked for; otherwise some could be
    // typed into it and be kept.
    user.sync();
    thread->intercept(interceptor);
    // An empty optional means that the callback has not run yet, which a plain 0 could not tell
    // from no events seen.
    std::optional<size_t> seenThen;
    bool holdingThen = false;
    // The count is taken inside the callback, not after the loop, because events heard later would
    // hide a callback that ran too early.
    thread->afterPendingEvents([&] {
        seenThen = seen.size();
        holdingThen = thread->isHolding();
    });
    ASSERT_TRUE(loop.runUntil([&] { return seenThen.has_value(); }, std::chrono::seconds(30)));
    // Twenty presses and twenty releases make 40 events, all heard by the time the callback runs.
    EXPECT_EQ(*seenThen, 2 * kKeys);
    EXPECT_TRUE(holdingThen);
    // The keys were typed before the grab, so none of them may come to the filter as grabbed.
    EXPECT_EQ(kept, 0);
    thread->stopIntercepting(interceptor);
}

// The hold keeps the pointer frozen, and its clicks from the window system, until it ends; a
// click is heard all the same as the user makes it, ahead of the keys typed after it.
TEST_F(X11InputThreadTest, AClickDuringAHoldIsHeardAtOnceAheadOfTheKeysAfterIt)
{
    test::XvfbKeyboard user(server.display());
    test::XvfbPointer mouse(server.display());
    LEXORA_REQUIRE(user.isAvailable() && mouse.isAvailable(), "Xvfb has no keyboard or mouse of its own");
    // The filter adds to the vector on the input thread while the test reads it from its own, so
    // both take this lock.
    std::mutex mutex;
    std::vector<InputEvent::Kind> filtered;
    auto interceptor = std::make_shared<X11InputThread::Interceptor>();
    interceptor->wantsHold = [] { return true; };
    interceptor->filter = [&](const InputEvent& event, double, std::optional<bool> grabbed) {
        // Key releases are left out, so one click and one key make exactly two entries.
        if (event.source == InputSource::user && event.kind != InputEvent::Kind::keyUp) {
            std::lock_guard lock(mutex);
            filtered.push_back(event.kind);
        }
        return grabbed == true;
    };
    thread->intercept(interceptor);
    bool holding = false;
    // The first call back reports whether the hold is in force; clicking earlier would test an
    // ordinary click instead.
    thread->afterPendingEvents([&] { holding = thread->isHolding(); });
    ASSERT_TRUE(loop.runUntil([&] { return holding; }, std::chrono::seconds(30)));
    mouse.click(10, 10);
    user.key(x(0), true);
    user.key(x(0), false);
    user.sync();
    bool done = false;
    // The second call serves as a barrier: once it has run, the click and the key made before it
    // have been through the filter.
    thread->afterPendingEvents([&] { done = true; });
    ASSERT_TRUE(loop.runUntil([&] { return done; }, std::chrono::seconds(30)));
    std::lock_guard lock(mutex);
    EXPECT_EQ(filtered, (std::vector{InputEvent::Kind::buttonDown, InputEvent::Kind::keyDown}));
    // The click must be heard without ending the hold.
    EXPECT_TRUE(thread->isHolding());
    thread->stopIntercepting(interceptor);
}
