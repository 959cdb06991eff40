#include "app/switcher/FixRunner.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SwitcherTap.h"
#include "app/switcher/TapGate.h"
#include "app/switcher/X11SwitcherTap.h"
#include "base/MainLoop.h"
#include "core/layout/BuiltinLayouts.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/events/InputEvent.h"
#include "platform/events/X11InputThread.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/X11FocusPin.h"
#include "platform/keys/X11KeySender.h"
#include "platform/windows/X11ActiveWindow.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/app_x11/LiveSwitcherOnXvfb.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/ForwardingKeySender.h"
#include "tests/support/Requirement.h"
#include "tests/support/XvfbKeyboard.h"
#include "tests/support/XvfbPointer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace lexora;

namespace {

constexpr int64_t kSpace = 49;
constexpr int64_t kBackspace = 51;
constexpr int64_t kReturn = 36;

uint32_t x(int64_t position) { return *platform::KeyCodes::xKeycode(position); }

int64_t position(char c)
{
    return c == ' ' ? kSpace : int64_t(BuiltinLayouts::us().stroke(std::string(1, c))->keyCode);
}

// The switcher's key sender, telling the test of each press it makes: the moments a fix is
// interrupted at.
class WatchedSender final : public test::ForwardingKeySender {
public:
    using ForwardingKeySender::ForwardingKeySender;
    void press(int64_t keyCode, uint32_t modifiers, platform::EventMark mark) override
    {
        ForwardingKeySender::press(keyCode, modifiers, mark);
        if (onPress)
            onPress(++presses);
    }

    int presses = 0;
    std::function<void(int presses)> onPress;
};

// Waits, without turning the main loop, until `done`.
bool waitFor(const std::function<bool()>& done, std::chrono::seconds within = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return done();
}

// The switcher's tap, which can stop the input thread at the user's next Space, before the hold
// it starts is taken: the moment another window may take the focus on a busy machine.
class PausingTap final : public SwitcherTap {
public:
    explicit PausingTap(platform::X11InputThread& thread)
        : inner_(thread)
    {
    }
    bool start(std::shared_ptr<TapGate> gate, Handler handler) override
    {
        inner_.lost = lost;
        inner_.keysDropped = keysDropped;
        return inner_.start(std::move(gate),
            [this, handler = std::move(handler)](
                const platform::InputEvent& event, double now, std::optional<bool> grabbed) {
                if (event.kind == platform::InputEvent::Kind::keyDown && event.keyCode == kSpace
                    && event.mark == platform::EventMark::none && grabbed != true && armed.exchange(false)) {
                    paused = true;
                    waitFor([this] { return !paused; });
                }
                if (event.kind == platform::InputEvent::Kind::buttonDown)
                    ++clicksHeard;
                if (event.kind == platform::InputEvent::Kind::buttonDown && armedAtClick.exchange(false)) {
                    pausedAtClick = true;
                    waitFor([this] { return !pausedAtClick || askedForEvents; });
                    pausedAtClick = false;
                }
                return handler(event, now, grabbed);
            });
    }
    void stop() override { inner_.stop(); }
    void replay(const std::vector<TapGate::HeldKey>& keys) override { inner_.replay(keys); }
    void holdChanged() override { inner_.holdChanged(); }
    std::optional<uint64_t> holdFocus() const override { return inner_.holdFocus(); }
    void afterPendingEvents(std::function<void()> fn) override
    {
        // The events before this call include the click the thread is stopped at.
        askedForEvents = true;
        inner_.afterPendingEvents(std::move(fn));
    }

    // Set by the test: the next Space pauses the input thread, which sets `paused` and waits
    // until the test clears it.
    std::atomic<bool> armed{false};
    std::atomic<bool> paused{false};
    // The next click pauses the input thread, as a busy machine may, until the switcher waits
    // for the events before it (`askedForEvents`, cleared by the test) or the test clears
    // `pausedAtClick`.
    std::atomic<bool> armedAtClick{false};
    std::atomic<bool> pausedAtClick{false};
    std::atomic<bool> askedForEvents{false};
    // Clicks the input thread has judged.
    std::atomic<int> clicksHeard{0};

private:
    X11SwitcherTap inner_;
};

// The focus-ins that windows get, as another program of the desktop sees them: on a connection of
// its own, which reads them whenever asked.
class FocusWatch {
public:
    FocusWatch(const std::string& displayName, std::vector<unsigned long> windows)
        : display_(XOpenDisplay(displayName.c_str()))
    {
        if (!display_)
            return;
        for (unsigned long window : windows)
            XSelectInput(display_, window, FocusChangeMask);
        XSync(display_, False);
    }
    ~FocusWatch()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    FocusWatch(const FocusWatch&) = delete;
    FocusWatch& operator=(const FocusWatch&) = delete;

    // The windows that got the focus since the last call, in order.
    std::vector<unsigned long> focusIns()
    {
        std::vector<unsigned long> windows;
        if (!display_)
            return windows;
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            if (event.type == FocusIn)
                windows.push_back(event.xfocus.window);
        }
        return windows;
    }

private:
    Display* display_;
};

// The desktop of the issue: two GTK windows side by side under openbox, the user's keyboard and
// mouse, and the switcher fixing words typed into window A.
class SwitcherFocusX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& environment = test::x11TestEnvironment();
        LEXORA_REQUIRE(!environment.displayName().empty(), "Xvfb is not available");
        LEXORA_REQUIRE(test::windowManagerRunning(), "openbox is not running");
        const std::string& name = environment.displayName();
        display = XOpenDisplay(name.c_str());
        ASSERT_TRUE(display);
        ASSERT_EQ(std::system(("setxkbmap -display " + name + " -layout us,ru").c_str()), 0);
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        // A Space held through a fix gives one space however slow the machine: no repeats.
        XKeyboardState keyboardState{};
        XGetKeyboardControl(display, &keyboardState);
        autoRepeat = keyboardState.global_auto_repeat == AutoRepeatModeOn;
        XAutoRepeatOff(display);
        XSync(display, False);
        keys.emplace(display);
        mouse.emplace(display);
        LEXORA_REQUIRE(keys->isAvailable() && mouse->isAvailable(), "Xvfb has no keyboard or mouse of its own");

        windows = std::make_unique<test::ChildProcess>(
            TEST_DATA_DIR "/gtk/two-windows", std::vector<std::string>{"GDK_BACKEND=x11"});
        const std::string ready = windows->readLine(30);
        LEXORA_REQUIRE(ready.starts_with("ready "), "the GTK windows did not start (python3-gi, gir1.2-gtk-3.0)");
        const auto space = ready.find(' ', 6);
        a = std::stoul(ready.substr(6, space - 6));
        b = std::stoul(ready.substr(space + 1));
        activate(a);

        window = std::make_unique<platform::X11ActiveWindow>(name);
        platform::installActiveWindow(window.get());
        accessibility = std::make_unique<platform::AtspiAccessibility>(*window);
        ASSERT_TRUE(switcher.open(name));
        watched = std::make_unique<WatchedSender>(*switcher.sender);
        auto pausing = std::make_unique<PausingTap>(*switcher.input);
        tap = pausing.get();
        ASSERT_TRUE(switcher.start(switcher.services(std::move(pausing), *watched, *accessibility)));
        ASSERT_TRUE(toldOf("a"));
        // A takes keys: a letter shows, and Return, which leaves its text alone, starts a new word.
        typeSlowly("x");
        ASSERT_TRUE(holds("a", {"x"}));
        key(kReturn, true);
        key(kReturn, false);
        windows->send("reset");
        ASSERT_EQ(windows->readLine(30), "reset");
    }

    void TearDown() override
    {
        switcher.stop();
        accessibility.reset();
        platform::installActiveWindow(nullptr);
        window.reset();
        windows.reset();
        mouse.reset();
        keys.reset();
        if (display) {
            XkbLockGroup(display, XkbUseCoreKbd, 0);
            if (autoRepeat)
                XAutoRepeatOn(display);
            XCloseDisplay(display);
        }
    }

    // Waits, without turning the main loop, until `target` has the focus.
    bool focusReaches(unsigned long target, std::chrono::seconds within = std::chrono::seconds(30))
    {
        return waitFor([&] { return test::focusIsIn(display, target); }, within);
    }
    // A window raising itself, through the window manager as a program does.
    void raise(unsigned long target)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        XSendEvent(display, DefaultRootWindow(display), False,
            SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    }
    // The window manager may pass over a request made as the window maps: asked again until done.
    void activate(unsigned long target)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do
            raise(target);
        while (!focusReaches(target, std::chrono::seconds(1)) && std::chrono::steady_clock::now() < deadline);
        ASSERT_TRUE(test::focusIsIn(display, target));
    }
    // The window manager's news of window `which` ("a" or "b") is in, and the switcher has been
    // told of every change of the active window before it. Else which of them is behind: the
    // window manager, the switcher's reading of it, or the main loop.
    ::testing::AssertionResult toldOf(const std::string& which)
    {
        if (!test::spinUntil([&] { return window->frontWindowClass() == "window-" + which; }, 30))
            return ::testing::AssertionFailure()
                << "the switcher sees \"" << window->frontWindowClass() << "\" in front; the window manager shows "
                << test::activeWindow(display) << " (A is " << a << ", B " << b << "); the focus is in A: " << test::focusIsIn(display, a);
        // Shared: the call may run after a failed wait has returned.
        auto told = std::make_shared<std::atomic<bool>>(false);
        base::mainLoop().post([told] { *told = true; });
        if (!test::spinUntil([&] { return told->load(); }, 30))
            return ::testing::AssertionFailure() << "the main loop did not run a call posted 30 s ago";
        return ::testing::AssertionSuccess();
    }
    // The middle of `target`, or the point `x` pixels from its left edge halfway down (or `y`
    // pixels down), on the root window.
    std::pair<int, int> pointIn(
        unsigned long target, std::optional<int> x = std::nullopt, std::optional<int> y = std::nullopt)
    {
        int left = 0, top = 0;
        Window child = None;
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, target, &attributes);
        XTranslateCoordinates(display, target, DefaultRootWindow(display), x.value_or(attributes.width / 2),
            y.value_or(attributes.height / 2), &left, &top, &child);
        return {left, top};
    }
    // A click of the user's mouse in the middle of `target`, or `x` pixels from its left edge.
    void click(unsigned long target, std::optional<int> x = std::nullopt)
    {
        const auto [left, top] = pointIn(target, x);
        mouse->click(left, top);
    }
    // Where the caret of window `which` is, in characters.
    int caret(const char* which)
    {
        windows->send(std::string("caret ") + which);
        const std::string line = windows->readLine(30);
        return line.starts_with("caret ") ? std::stoi(line.substr(6)) : -1;
    }
    // The user's own pace between two steps.
    static void pause(std::chrono::milliseconds gap)
    {
        test::spinUntil([] { return false; }, gap.count() / 1000.0);
    }
    // A, empty, in front and in the first layout, the switcher told of it: a clean slate.
    void backToA()
    {
        watched->onPress = nullptr;
        switcher.onFixCheck = nullptr;
        activate(a);
        ASSERT_TRUE(toldOf("a"));
        key(kReturn, true);
        key(kReturn, false);
        windows->send("reset");
        ASSERT_EQ(windows->readLine(30), "reset");
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XSync(display, False);
    }
    std::string text(const char* which)
    {
        windows->send(std::string("text ") + which);
        const std::string line = windows->readLine(30);
        return line.starts_with("text ") ? line.substr(5) : "?" + line;
    }
    // Waits until window `which` holds one of `allowed`; false, saying what it holds, if never.
    bool holds(const char* which, const std::set<std::string>& allowed)
    {
        std::string shown;
        const bool held = test::spinUntil([&] { return allowed.contains(shown = text(which)); }, 30);
        EXPECT_TRUE(held) << which << " holds \"" << shown << "\"";
        return held;
    }

    void key(int64_t keyPosition, bool down) { keys->key(x(keyPosition), down); }
    void typeSlowly(std::string_view typed)
    {
        for (char c : typed) {
            key(position(c), true);
            key(position(c), false);
            test::spinUntil([] { return false; }, 0.06);
        }
    }
    // Returns once the server has taken the keys: the switcher may end its hold right after.
    void typeQuickly(std::string_view typed)
    {
        for (char c : typed) {
            key(position(c), true);
            key(position(c), false);
        }
        keys->sync();
    }
    // However fast the machine, the fix under way outlasts its watchdog: the user's keys go free.
    bool watchdogFires()
    {
        return test::spinUntil(
            [&] {
                return switcher.live->engine().gate().read([](const TapGate::State& s) { return s.hold.suspended; });
            },
            30);
    }
    using Time = std::optional<std::chrono::steady_clock::time_point>;
    // No fix works, and every key held is back.
    bool quiet()
    {
        return !switcher.live->runner().working()
            && switcher.live->engine().gate().read(
                [](const TapGate::State& s) { return s.hold.isQuiet() && s.hold.pendingDecisions == 0; });
    }
    // A fix (or an undo) has ended since the one that ended at `before`, and every key it held is
    // back.
    bool settledAfter(Time before) { return switcher.live->runner().lastEnd() != before && quiet(); }

    Display* display = nullptr;
    bool autoRepeat = false;
    std::optional<test::XvfbKeyboard> keys;
    std::optional<test::XvfbPointer> mouse;
    std::unique_ptr<test::ChildProcess> windows;
    unsigned long a = 0, b = 0;
    std::unique_ptr<platform::X11ActiveWindow> window;
    std::unique_ptr<platform::AtspiAccessibility> accessibility;
    test::LiveSwitcherOnXvfb switcher;
    std::unique_ptr<WatchedSender> watched;
    PausingTap* tap = nullptr;
};

} // namespace

// "ghbdtn" and Space typed into A, and the focus moves to B at some moment of the fix: by a click
// of the user's, or by B raising itself. Whatever the moment, A ends with the word as typed or
// with its fix, and B with exactly what it held: keys typed while the switcher held them go to A.
TEST_F(SwitcherFocusX11Test, AFixStaysInTheWindowItBeganInWhereverTheFocusGoes)
{
    const std::string typed = "ghbdtn ", fixed = "привет ";
    enum class Moment { settled, beforeHold, atTheCheck, afterTheFirstBackspace, whileRetyping, after60ms };
    const struct {
        const char* name;
        bool byClick;
        Moment moment;
        bool spaceHeld;
        std::set<std::string> inA;
        // Typed once the Space's hold is on, before the switcher has decided on the word.
        std::string typedInTheHold = {};
    } cases[] = {
        {"a click on B after the fix settled", true, Moment::settled, false, {fixed}},
        {"a click on B 60 ms after the Space", true, Moment::after60ms, false, {typed, fixed}},
        {"B raised 60 ms after the Space", false, Moment::after60ms, false, {typed, fixed}},
        {"a click on B before the fix erased", true, Moment::atTheCheck, false, {typed, fixed}},
        {"B raised before the fix erased", false, Moment::atTheCheck, false, {typed}},
        {"a click on B as the fix erases", true, Moment::afterTheFirstBackspace, false, {fixed}},
        {"B raised as the fix erases", false, Moment::afterTheFirstBackspace, false, {fixed}},
        {"B raised as the fix retypes", false, Moment::whileRetyping, false, {fixed}},
        {"a click on B while the Space is held", true, Moment::afterTheFirstBackspace, true, {fixed}},
        {"B raised while the Space is held", false, Moment::afterTheFirstBackspace, true, {fixed}},
        {"B raised before the fix erased, the Space held", false, Moment::atTheCheck, true, {typed}},
        // The Space reached A; B took the focus before the hold it starts was taken.
        {"B raised between the Space and its hold", false, Moment::beforeHold, false, {typed + "x"}, "x"},
        {"B raised between the Space and its hold, the Space held", false, Moment::beforeHold, true,
            {typed + "x"}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto moveFocus = [&] {
            if (c.byClick) {
                click(b);
            } else {
                raise(b);
                // The next keys of the fix come after the focus moved.
                EXPECT_TRUE(focusReaches(b));
            }
        };
        bool moved = false;
        auto moveOnce = [&] {
            if (!std::exchange(moved, true))
                moveFocus();
        };
        switcher.onFixCheck = c.moment == Moment::atTheCheck ? std::function<void()>(moveOnce) : nullptr;
        const int start = watched->presses;
        const Time before = switcher.live->runner().lastEnd();
        watched->onPress = [&](int presses) {
            if ((c.moment == Moment::afterTheFirstBackspace && presses == start + 1)
                || (c.moment == Moment::whileRetyping && presses == start + int(typed.size()) + 2))
                moveOnce();
        };
        typeSlowly(typed.substr(0, typed.size() - 1));
        tap->armed = c.moment == Moment::beforeHold;
        key(kSpace, true);
        if (c.moment == Moment::beforeHold) {
            // The main loop does not turn until the keys are in: the word is decided after them.
            ASSERT_TRUE(waitFor([&] { return tap->paused.load(); }));
            moveOnce();
            tap->paused = false;
            ASSERT_TRUE(waitFor([&] { return switcher.input->isHolding(); }));
            typeQuickly(c.typedInTheHold);
        }
        if (!c.spaceHeld)
            key(kSpace, false);
        if (c.moment == Moment::after60ms) {
            test::spinUntil([] { return false; }, 0.06);
            moveOnce();
        }
        // The switcher may hear of B's activation before it decides, and then fix nothing.
        if (c.moment == Moment::beforeHold)
            ASSERT_TRUE(test::spinUntil([&] { return quiet(); }, 30));
        else
            ASSERT_TRUE(test::spinUntil([&] { return settledAfter(before); }, 30));
        if (c.spaceHeld)
            key(kSpace, false);
        if (c.moment == Moment::settled)
            moveOnce();
        EXPECT_TRUE(moved);
        EXPECT_TRUE(focusReaches(b));
        holds("a", c.inA);
        holds("b", {"step"});

        backToA();
    }
}

// A word's fix undone by one Backspace held a while, as people press keys: the word comes back
// with its space, and the next key follows it.
TEST_F(SwitcherFocusX11Test, OneBackspaceUndoesTheFixAndNothingElse)
{
    typeSlowly("ghbdtn ");
    ASSERT_TRUE(holds("a", {"привет "}));
    ASSERT_TRUE(test::spinUntil([&] { return settledAfter(std::nullopt); }, 30));
    const Time fixed = switcher.live->runner().lastEnd();
    key(kBackspace, true);
    // Held until the undo has been typed, as a short word's undo is.
    ASSERT_TRUE(test::spinUntil([&] { return settledAfter(fixed); }, 30));
    key(kBackspace, false);
    typeSlowly("a");
    holds("a", {"ghbdtn a"});
}

// "ghbdtn" and Space typed into A, a click on B, and the next word typed 60 ms after the click:
// the click and the keys keep their order, whatever the fix is doing meanwhile. A ends with the
// word as typed or fixed and none of the next word's letters; B with the next word behind its
// own text, in either layout.
TEST_F(SwitcherFocusX11Test, KeysTypedAfterAClickOnAnotherWindowGoThere)
{
    using namespace std::chrono_literals;
    const std::string typed = "ghbdtn ", fixed = "привет ", next = "dtxth";
    const struct {
        const char* name;
        // After the Space; none: as the fix reads the field, which it then finds the keys behind.
        std::optional<std::chrono::milliseconds> clickAfter;
    } cases[] = {
        {"a click 10 ms after the Space", 10ms},
        {"a click 30 ms after the Space", 30ms},
        {"a click 60 ms after the Space", 60ms},
        {"a click 90 ms after the Space", 90ms},
        {"a click as the fix reads the field", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clickAndType = [&] {
            click(b);
            // The user's own pace, not a wait: whatever the gap, the keys must follow the click.
            // Blocking, since this may run inside the fix's own check.
            std::this_thread::sleep_for(60ms);
            typeQuickly(next);
        };
        bool clicked = false;
        if (!c.clickAfter) {
            switcher.onFixCheck = [&] {
                if (std::exchange(clicked, true))
                    return;
                clickAndType();
                // The switcher has judged the next word's last key before the fix goes on.
                const uint32_t last = x(position(next.back()));
                EXPECT_TRUE(waitFor([&] {
                    return switcher.live->engine().gate().read([&](const TapGate::State& s) {
                        return !s.hold.held.empty() && s.hold.held.back().xKeycode == last
                            && !s.hold.held.back().isDown;
                    });
                })) << "the next word was not held behind the fix";
            };
        }
        const Time before = switcher.live->runner().lastEnd();
        typeSlowly(typed.substr(0, typed.size() - 1));
        key(kSpace, true);
        key(kSpace, false);
        if (c.clickAfter) {
            pause(*c.clickAfter);
            click(b);
            clicked = true;
            pause(60ms);
            typeQuickly(next);
        }
        ASSERT_TRUE(test::spinUntil([&] { return settledAfter(before); }, 30));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(focusReaches(b));
        holds("b", {"step" + next, "stepвечер"});
        holds("a", {typed, fixed});
        backToA();
    }
}

// A word typed into A, then a click on B, whose program is slow to answer: the window manager has
// focused B's window, and B moves the focus on to a window of its own only once the user's Space
// has reached it. The keys held behind that Space, and the fix of the next word, stay in B as it
// is: no window, A or B's own, gets the focus meanwhile, not even for a moment.
TEST_F(SwitcherFocusX11Test, KeysHeldAsAProgramTakesTheFocusNeverMoveIt)
{
    typeSlowly("hello ");
    ASSERT_TRUE(holds("a", {"hello "}));
    ASSERT_TRUE(test::spinUntil([&] { return quiet(); }, 30));
    FocusWatch watch(test::x11TestEnvironment().displayName(), {a, b});
    ASSERT_EQ(::kill(windows->pid(), SIGSTOP), 0);
    click(b);
    // The window manager's part is done; B's program has not yet had a say.
    const bool managed = waitFor([&] { return platform::X11FocusPin::focus(display) == b; });
    key(kSpace, true);
    // Without turning the main loop: the Space's hold lasts until the test lets it decide.
    const bool held = waitFor([&] { return switcher.input->isHolding(); });
    ::kill(windows->pid(), SIGCONT);
    ASSERT_TRUE(managed) << "the window manager did not focus B";
    ASSERT_TRUE(held) << "the Space was not held";
    const bool taken = waitFor([&] {
        const auto focus = platform::X11FocusPin::focus(display);
        return focus && *focus != b && test::focusIsIn(display, b);
    });
    ASSERT_TRUE(taken) << "B did not move the focus to a window of its own";
    watch.focusIns();
    key(kSpace, false);
    ASSERT_TRUE(test::spinUntil([&] { return quiet(); }, 30));
    const Time before = switcher.live->runner().lastEnd();
    typeSlowly("ghbdtn ");
    ASSERT_TRUE(test::spinUntil([&] { return settledAfter(before); }, 30));
    // B's entry, told of the focus and the click together, may select its text as it takes the
    // focus: the Space then types over it.
    holds("b", {"step привет ", " привет "});
    holds("a", {"hello "});
    const auto focusIns = watch.focusIns();
    EXPECT_TRUE(focusIns.empty()) << "after B had the focus, A got it " << std::ranges::count(focusIns, a)
                                  << " times, B's window " << std::ranges::count(focusIns, b) << " times";
}

// "ghbdtn" and Space typed into A, and a click that puts A's caret before the word within moments
// of the Space. The fix types whole before the click, or not at all: never its word at the new
// caret, nor some of its letters at each place.
TEST_F(SwitcherFocusX11Test, AClickThatMovesTheCaretBeforeTheFixTypesLeavesTheWord)
{
    using namespace std::chrono_literals;
    const std::string typed = "ghbdtn ", fixed = "привет ";
    const struct {
        const char* name;
        // After the Space; none: between the Space and its hold, the switcher hearing of the click
        // only once the fix is about to type.
        std::optional<std::chrono::milliseconds> clickAfter;
    } cases[] = {
        {"a click before the hold, heard late", std::nullopt},
        {"a click with the Space", 0ms},
        {"a click 5 ms after the Space", 5ms},
        {"a click 10 ms after the Space", 10ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Time before = switcher.live->runner().lastEnd();
        typeSlowly(typed.substr(0, typed.size() - 1));
        tap->armed = !c.clickAfter;
        key(kSpace, true);
        if (!c.clickAfter) {
            ASSERT_TRUE(waitFor([&] { return tap->paused.load(); }));
            tap->askedForEvents = false;
            tap->armedAtClick = true;
            // Held up until the fix presses a key, where nothing waits for the click.
            watched->onPress = [&](int) { tap->pausedAtClick = false; };
            click(a, 10);
            EXPECT_TRUE(test::spinUntil([&] { return caret("a") < int(typed.size()); }, 30))
                << "the click did not reach A";
            tap->paused = false;
        }
        key(kSpace, false);
        if (c.clickAfter) {
            pause(*c.clickAfter);
            click(a, 10);
        }
        ASSERT_TRUE(test::spinUntil([&] { return settledAfter(before) && !tap->pausedAtClick; }, 30));
        holds("a", {typed, fixed});
        backToA();
    }
}

// "ghbdtn" and Space typed into A, a fix that runs past its watchdog, and a click that puts A's
// caret before the word while the fix types. The click waits until the fix is whole: A never
// ends with some of the fix's letters at each place.
TEST_F(SwitcherFocusX11Test, AClickDuringAFixPastItsWatchdogWaitsUntilTheFixIsWhole)
{
    const std::string typed = "ghbdtn ", fixed = "привет ";
    const struct {
        const char* name;
        // The fix's own key press the click follows, counted from its first, and what A shows then.
        int afterPress;
        std::string shown;
    } cases[] = {
        {"a click after the first Backspace", 1, "ghbdtn"},
        {"a click after two letters retyped", int(typed.size()) + 2, "пр"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = watched->presses;
        bool clicked = false;
        watched->onPress = [&](int presses) {
            if (presses != start + c.afterPress || std::exchange(clicked, true))
                return;
            EXPECT_TRUE(watchdogFires()) << "the watchdog did not fire";
            EXPECT_TRUE(holds("a", {c.shown}));
            click(a, 10);
            // Heard, and either through to A already or waiting for the fix behind a grab.
            EXPECT_TRUE(test::spinUntil(
                [&] {
                    return switcher.live->runner().interrupted()
                        && (switcher.input->isHoldingClicks() || caret("a") == 0);
                },
                30))
                << "the click was not heard";
        };
        const Time before = switcher.live->runner().lastEnd();
        typeSlowly(typed);
        ASSERT_TRUE(test::spinUntil([&] { return settledAfter(before); }, 30));
        EXPECT_TRUE(clicked);
        holds("a", {fixed});
        // The click took effect once the fix was whole.
        EXPECT_TRUE(test::spinUntil([&] { return caret("a") == 0; }, 30));
        backToA();
    }
}

// "ghbdtn" and Space typed into A, a fix that runs past its watchdog, and while it types a click
// and the next word: the word goes where the click puts the caret, after the fix, however long
// the click waits for it.
TEST_F(SwitcherFocusX11Test, KeysTypedAfterAClickDuringAFixPastItsWatchdogFollowTheClick)
{
    const std::string typed = "ghbdtn ", fixed = "привет ", next = "dtxth";
    const struct {
        const char* name;
        bool inB;
        // What A and B may end with: the next word as typed, or in the layout the fix selected.
        std::set<std::string> a, b;
    } cases[] = {
        {"a click on the other window", true, {fixed}, {"step" + next, "stepвечер"}},
        {"a click at the start of the field", false, {next + fixed, "вечер" + fixed}, {"step"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = watched->presses;
        bool clicked = false;
        watched->onPress = [&](int presses) {
            if (presses != start + 2 || std::exchange(clicked, true))
                return;
            EXPECT_TRUE(watchdogFires()) << "the watchdog did not fire";
            const int heard = tap->clicksHeard;
            if (c.inB)
                click(b);
            else
                click(a, 10);
            // The next word follows the click once the switcher has heard it (blocking: the fix
            // waits on this call).
            EXPECT_TRUE(waitFor([&] { return tap->clicksHeard > heard; })) << "the click was not heard";
            typeQuickly(next);
        };
        const Time before = switcher.live->runner().lastEnd();
        typeSlowly(typed);
        ASSERT_TRUE(test::spinUntil([&] { return settledAfter(before); }, 30));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(focusReaches(c.inB ? b : a));
        holds("a", c.a);
        holds("b", c.b);
        backToA();
    }
}

// A fix whose main thread stalls in the middle of it, however long: the hold gives the mouse back
// anyway, for another program to grab, and the fix still ends whole once the thread goes on.
TEST_F(SwitcherFocusX11Test, AStuckFixGivesTheMouseBack)
{
    const int start = watched->presses;
    bool freed = false;
    watched->onPress = [&](int presses) {
        if (presses != start + 1)
            return;
        // Without turning the main loop: nothing of the switcher's main thread runs meanwhile.
        freed = waitFor([&] {
            const bool grabbed = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask,
                                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime)
                == GrabSuccess;
            if (grabbed)
                XUngrabPointer(display, CurrentTime);
            XSync(display, False);
            return grabbed;
        });
    };
    const Time before = switcher.live->runner().lastEnd();
    typeSlowly("ghbdtn ");
    ASSERT_TRUE(test::spinUntil([&] { return settledAfter(before); }, 30));
    EXPECT_TRUE(freed) << "the pointer stayed grabbed while the fix was stuck";
    holds("a", {"привет "});
}

// A fix stuck past its watchdog, a click on B close to the time the switcher gives the mouse back,
// "ab" typed after it, then "cd" once the mouse and the keyboards are back: B gets the four keys
// in the order typed, though the keys after the click wait for their own deadline.
TEST_F(SwitcherFocusX11Test, KeysTypedAfterAClickNearTheClickLimitKeepTheirOrder)
{
    const std::string typed = "ghbdtn ";
    const int start = watched->presses;
    bool clicked = false;
    watched->onPress = [&](int presses) {
        if (presses != start + 1 || std::exchange(clicked, true))
            return;
        const double fixStart = platform::X11InputThread::now();
        EXPECT_TRUE(watchdogFires()) << "the watchdog did not fire";
        EXPECT_TRUE(test::spinUntil(
            [&] { return !switcher.input->isHolding() && switcher.input->isHoldingClicks(); }, 30))
            << "the keyboards were not let go with the mouse still held";
        // Late enough that the keys after the click are still held when the mouse goes.
        EXPECT_TRUE(test::spinUntil([&] { return platform::X11InputThread::now() > fixStart + 2.5; }, 30));
        EXPECT_TRUE(switcher.input->isHoldingClicks()) << "the mouse went before its limit";
        const int heard = tap->clicksHeard;
        click(b);
        EXPECT_TRUE(test::spinUntil([&] { return tap->clicksHeard > heard; }, 30)) << "the click was not heard";
        typeQuickly("ab");
        EXPECT_TRUE(test::spinUntil([&] {
            return switcher.live->engine().gate().read([&](const TapGate::State& s) {
                return !s.hold.held.empty() && s.hold.held.back().xKeycode == x(position('b'))
                    && !s.hold.held.back().isDown;
            });
        })) << "the keys after the click were not held";
        // The next keys come once the switcher holds nothing more of the user's.
        EXPECT_TRUE(test::spinUntil(
            [&] { return !switcher.input->isHoldingClicks() && !switcher.input->isHolding(); }, 30))
            << "the mouse and the keyboards were not given back";
        typeQuickly("cd");
    };
    const Time before = switcher.live->runner().lastEnd();
    typeSlowly(typed);
    ASSERT_TRUE(test::spinUntil([&] { return settledAfter(before); }, 30));
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(focusReaches(b));
    // Each pair in the layout it was typed in or in the one the fix selected.
    std::set<std::string> inOrder;
    for (const char* first : {"ab", "фи"})
        for (const char* second : {"cd", "св"})
            inOrder.insert(std::string("step") + first + second);
    holds("b", inOrder);
}
