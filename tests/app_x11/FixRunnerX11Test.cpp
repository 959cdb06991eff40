#include "app/switcher/FixRunner.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SwitcherTap.h"
#include "app/switcher/X11SwitcherTap.h"
#include "app/textio/FocusedText.h"
#include "base/Text.h"
#include "core/layout/BuiltinLayouts.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/events/X11InputThread.h"
#include "platform/input_sources/XkbKeyboardSources.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyTranslation.h"
#include "platform/keys/X11KeySender.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/windows/X11ActiveWindow.h"
#include "platform/windows/X11WindowFocus.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/app_x11/LiveSwitcherOnXvfb.h"
#include "tests/app_x11/MixedCaseWords.h"
#include "tests/app_x11/X11Desktop.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace lexora;
using namespace std::chrono_literals;

namespace {

constexpr int64_t kSpace = 49;
constexpr int64_t kBackspace = 51;
constexpr int64_t kShift = 56;

uint32_t x(int64_t position) { return *platform::KeyCodes::xKeycode(position); }

int64_t position(char c)
{
    if (c == '\b')
        return kBackspace;
    return c == ' ' ? kSpace : int64_t(BuiltinLayouts::us().stroke(std::string(1, c))->keyCode);
}

// The server's auto-repeat, on at a rate of one test's own; the old rate comes back after it.
class AutoRepeat {
public:
    AutoRepeat(Display* display, unsigned int delay, unsigned int interval)
        : display_(display)
    {
        XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delay_, &interval_);
        XAutoRepeatOn(display_);
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delay, interval);
        XSync(display_, False);
    }
    ~AutoRepeat()
    {
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delay_, interval_);
        XSync(display_, False);
    }

private:
    Display* display_;
    unsigned int delay_ = 0, interval_ = 0;
};

// The user's keymap: US and Russian, as a desktop sets it (with the rules' names, from which
// the layouts get their languages). The server keeps it while the test's connection stays open.
bool loadKeymap(const std::string& displayName)
{
    const std::string command = "setxkbmap -display " + displayName + " -layout us,ru";
    return std::system(command.c_str()) == 0;
}

// The switcher's own tap, with a moment of the test's own on the main thread just before held keys
// are played again.
class TapWithAReplayHook final : public SwitcherTap {
public:
    explicit TapWithAReplayHook(std::unique_ptr<SwitcherTap> tap)
        : tap_(std::move(tap))
    {
    }
    bool start(std::shared_ptr<TapGate> gate, Handler handler) override
    {
        tap_->lost = lost;
        tap_->keysDropped = keysDropped;
        return tap_->start(std::move(gate), std::move(handler));
    }
    void stop() override { tap_->stop(); }
    void replay(const std::vector<TapGate::HeldKey>& keys) override
    {
        if (beforeReplay)
            beforeReplay(keys);
        tap_->replay(keys);
    }
    void holdChanged() override { tap_->holdChanged(); }
    std::optional<uint64_t> holdFocus() const override { return tap_->holdFocus(); }
    void afterPendingEvents(std::function<void()> fn) override { tap_->afterPendingEvents(std::move(fn)); }

    std::function<void(const std::vector<TapGate::HeldKey>&)> beforeReplay;

private:
    std::unique_ptr<SwitcherTap> tap_;
};

// The whole fix on the private desktop: the user types on the server's own keyboard into a Qt
// line edit, the switcher's tap holds and releases keys on the input thread, the runner reads
// the field over AT-SPI, erases and retypes through XTest.
class FixRunnerX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& environment = test::x11TestEnvironment();
        LEXORA_REQUIRE(!environment.displayName().empty(), "Xvfb is not available");
        LEXORA_REQUIRE(!environment.busAddress().empty(), "dbus-daemon is not available");
        const std::string& name = environment.displayName();
        display = XOpenDisplay(name.c_str());
        ASSERT_TRUE(display);
        ASSERT_TRUE(loadKeymap(name));
        user = std::make_unique<test::XvfbKeyboard>(display);
        LEXORA_REQUIRE(user->isAvailable(), "Xvfb has no keyboard device of its own");

        window = std::make_unique<platform::X11ActiveWindow>(name);
        platform::installActiveWindow(window.get());
        accessibility = std::make_unique<platform::AtspiAccessibility>(*window);
        openField();

        ASSERT_TRUE(switcher.open(name));
        auto hooked = std::make_unique<TapWithAReplayHook>(std::make_unique<X11SwitcherTap>(*switcher.input));
        tap = hooked.get();
        ASSERT_TRUE(switcher.start(switcher.services(std::move(hooked), *switcher.sender, *accessibility)));
    }

    void TearDown() override
    {
        switcher.stop();
        helper.reset();
        accessibility.reset();
        platform::installActiveWindow(nullptr);
        window.reset();
        user.reset();
        if (display)
            XCloseDisplay(display);
    }

    // The helper's line edit, focused with the caret after "hello world".
    void openField()
    {
        helper = std::make_unique<test::ChildProcess>("./accessible_helper",
            std::vector<std::string>{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb"});
        std::string ready = helper->readLine();
        LEXORA_REQUIRE(ready.starts_with("ready "), "the accessible helper did not start");
        const unsigned long helperWindow = std::stoul(ready.substr(6));
        ASSERT_TRUE(test::spinUntil([&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, helperWindow, &attributes)
                && attributes.map_state == IsViewable;
        }));
        XSetInputFocus(display, helperWindow, RevertToParent, CurrentTime);
        Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&helperWindow), 1);
        XSync(display, False);
        helper->send("focus line 11 11");
        ASSERT_EQ(helper->readLine(), "focused");
        LEXORA_REQUIRE(test::spinUntil([&] { return fieldText() == "hello world"; }, 30),
            "the helper's field is not seen through AT-SPI");
    }

    std::string fieldText(int64_t length = 64)
    {
        auto element = accessibility->focusedElement(250ms);
        if (!element)
            return {};
        return FocusedText(element).textBeforeCaret(length).value_or("");
    }
    bool fieldShows(const std::string& text)
    {
        const auto length = int64_t(base::utf16Length(text)) + 8;
        bool shown = test::spinUntil([&] { return fieldText(length) == text; }, 5);
        EXPECT_EQ(fieldText(length), text);
        return shown;
    }

    void key(int64_t keyPosition, bool down) { user->key(x(keyPosition), down); }
    // Typing at a human pace: each key has reached the switcher before the next.
    void typeSlowly(std::string_view text)
    {
        for (char c : text) {
            key(position(c), true);
            key(position(c), false);
            test::spinUntil([] { return false; }, 0.06);
        }
    }

    // A user's hands: each character on its key in `layout`, Shift held around the capitals,
    // `keyGap` after each key and `wordGap` more after each Space.
    void typeAsAUser(std::string_view text, const KeyLayout& layout, double keyGap, double wordGap)
    {
        for (std::string_view character : base::graphemes(text)) {
            auto stroke = character == " " ? std::optional(KeyStroke{uint16_t(kSpace), false, false})
                                           : layout.stroke(character);
            ASSERT_TRUE(stroke) << character;
            auto pause = [](double seconds) { test::spinUntil([] { return false; }, seconds); };
            if (stroke->shift) {
                key(kShift, true);
                pause(keyGap);
            }
            key(stroke->keyCode, true);
            key(stroke->keyCode, false);
            pause(keyGap + (character == " " ? wordGap : 0));
            if (stroke->shift)
                key(kShift, false);
        }
    }
    // Whether the server has any key down, on any keyboard.
    bool aKeyIsDown()
    {
        char keys[32] = {};
        XQueryKeymap(display, keys);
        return std::any_of(std::begin(keys), std::end(keys), [](char bits) { return bits != 0; });
    }
    bool fixRuns()
    {
        return switcher.live->engine().gate().read([](const TapGate::State& s) { return s.hold.working; });
    }
    // Whether the input thread came to hold the keyboard, far beyond a loaded machine. The main
    // loop is not turned: the decision the test keeps waiting must not run.
    bool keyboardComesToBeHeld()
    {
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (!switcher.input->isHolding()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    bool holdingIsOn()
    {
        return switcher.live->engine().gate().read(
            [](const TapGate::State& s) { return !s.hold.suspended && !s.hold.replaysLost; });
    }

    Display* display = nullptr;
    std::unique_ptr<test::XvfbKeyboard> user;
    std::unique_ptr<platform::X11ActiveWindow> window;
    std::unique_ptr<platform::AtspiAccessibility> accessibility;
    std::unique_ptr<test::ChildProcess> helper;
    test::LiveSwitcherOnXvfb switcher;
    // The switcher's tap, owned by the switcher.
    TapWithAReplayHook* tap = nullptr;
};

} // namespace

TEST_F(FixRunnerX11Test, AWordInTheWrongLayoutIsRetypedAndBackspaceUndoesIt)
{
    typeSlowly(" ghbdtn ");
    ASSERT_TRUE(fieldShows("hello world привет "));
    EXPECT_EQ(switcher.keyboard->currentSourceID(), BuiltinLayouts::russianPC().id());

    // The user reads the fix before pressing Backspace.
    test::spinUntil([] { return false; }, 0.7);
    typeSlowly("\b");
    EXPECT_TRUE(fieldShows("hello world ghbdtn "));
    EXPECT_EQ(switcher.keyboard->currentSourceID(), BuiltinLayouts::us().id());
}

// Keys typed while the switcher decides and retypes are held, and come out after the fix in the
// layout it selected.
TEST_F(FixRunnerX11Test, KeysTypedDuringTheFixFollowItInTheNewLayout)
{
    typeSlowly(" ");
    for (char c : std::string_view("ghbdtn xy")) {
        key(position(c), true);
        key(position(c), false);
        test::spinUntil([] { return false; }, 0.005);
    }
    EXPECT_TRUE(fieldShows("hello world привет чн"));
}

// Words typed one by one at a person's pace, half of them in the wrong layout: every fix keeps
// its capital and holding never turns itself off, however the server orders our two
// connections' keys.
TEST_F(FixRunnerX11Test, FortyWordsTypedAtAPersonsPaceAreFixedWithTheirCase)
{
    const auto& words = test::fortyMixedCaseWords();
    ASSERT_EQ(words.size(), 40u);
    typeSlowly(" ");
    std::string expected = "hello world ";
    // The user thinks in the word's language whatever layout is selected; as the languages
    // alternate, each word goes in on the wrong layout's keys.
    for (const auto& [word, russian] : words) {
        const KeyLayout& selected = switcher.keyboard->currentSourceID() == BuiltinLayouts::us().id()
            ? BuiltinLayouts::us()
            : BuiltinLayouts::russianPC();
        const KeyLayout& intended = russian ? BuiltinLayouts::russianPC() : BuiltinLayouts::us();
        std::string keys = word;
        if (selected.id() != intended.id()) {
            keys.clear();
            for (std::string_view character : base::graphemes(word)) {
                auto stroke = intended.stroke(character);
                ASSERT_TRUE(stroke) << character;
                keys += selected.character(*stroke).value_or("?");
            }
        }
        typeAsAUser(keys + " ", selected, 0.06, 0.1);
        expected += word + " ";
        ASSERT_TRUE(fieldShows(expected)) << "after " << word;
        // A fix slower than its watchdog stops holding until it ends: what counts is after it.
        ASSERT_TRUE(test::spinUntil([&] { return !fixRuns(); })) << "after " << word;
        ASSERT_TRUE(holdingIsOn()) << "after " << word;
    }
    EXPECT_TRUE(switcher.module.problem() == std::nullopt) << *switcher.module.problem();
}

// While undo is armed the keyboard is free: another program can grab it at once.
TEST_F(FixRunnerX11Test, TheKeyboardIsLetGoAsSoonAsTheFixIsTyped)
{
    typeSlowly(" ghbdtn ");
    ASSERT_TRUE(fieldShows("hello world привет "));
    ASSERT_TRUE(test::spinUntil([&] {
        return switcher.live->engine().gate().read([](const TapGate::State& s) { return s.undoArmed; });
    }));
    // The keyboard device itself, as the switcher grabs it.
    int device = -1, count = 0, major = 2, minor = 2;
    XIQueryVersion(display, &major, &minor);
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count && device < 0; ++i)
        if (std::strstr(devices[i].name, "keyboard") && !std::strstr(devices[i].name, "XTEST")
            && devices[i].use != XIMasterKeyboard)
            device = devices[i].deviceid;
    XIFreeDeviceInfo(devices);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XIEventMask mask{device, sizeof bits, bits};
    const bool grabbed = test::spinUntil(
        [&] {
            return XIGrabDevice(display, device, DefaultRootWindow(display), CurrentTime, None,
                       XIGrabModeAsync, XIGrabModeAsync, False, &mask)
                == GrabSuccess;
        },
        0.1);
    XIUngrabDevice(display, device, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(grabbed);
}

// A key typed after the fix and a Backspace right behind it: the Backspace erases that key, it
// does not undo the fix.
TEST_F(FixRunnerX11Test, ABackspaceBehindAKeyTypedAfterTheFixErasesThatKey)
{
    typeSlowly(" ghbdtn ");
    ASSERT_TRUE(fieldShows("hello world привет "));
    key(position('a'), true);
    key(position('a'), false);
    key(kBackspace, true);
    key(kBackspace, false);
    EXPECT_TRUE(fieldShows("hello world привет "));
    typeSlowly("b");
    EXPECT_TRUE(fieldShows("hello world привет и"));
}

// Space held through the decision: the fix comes first, then the space and its auto-repeats, and
// every key is up again at the end.
TEST_F(FixRunnerX11Test, ASpaceHeldThroughTheDecisionTypesItsRepeatsAfterTheFixAndComesUp)
{
    const AutoRepeat repeat(display, 200, 40);
    typeSlowly(" ghbdtn");
    key(kSpace, true);
    test::spinUntil([] { return false; }, 0.6);
    key(kSpace, false);
    typeSlowly("a");
    const std::regex expected("hello world привет  +ф");
    const bool shown = test::spinUntil([&] { return std::regex_match(fieldText(), expected); }, 5);
    EXPECT_TRUE(shown) << fieldText();
    EXPECT_TRUE(test::spinUntil([&] { return !aKeyIsDown(); }));
    EXPECT_TRUE(holdingIsOn());
}

// Space held longer than the keyboard's repeat delay, at the server's own repeat rate: the fix's
// keys end the server's repeat of the user's key, so the switcher presses it again after the fix
// and its repeats go on until the user lets go.
TEST_F(FixRunnerX11Test, ASpaceHeldPastTheRepeatDelayKeepsRepeatingAfterTheFix)
{
    XAutoRepeatOn(display);
    XSync(display, False);
    const struct {
        double held;
        size_t fewestSpaces;
    } cases[] = {{1.0, 2}, {1.5, 2}, {2.0, 3}};
    for (const auto& c : cases) {
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XSync(display, False);
        typeSlowly(" ghbdtn");
        key(kSpace, true);
        test::spinUntil([] { return false; }, c.held);
        key(kSpace, false);
        typeSlowly("a");
        const std::regex expected("привет( +)ф$");
        std::smatch match;
        std::string text;
        const bool shown = test::spinUntil(
            [&] {
                text = fieldText(200);
                return std::regex_search(text, match, expected);
            },
            5);
        ASSERT_TRUE(shown) << c.held << ": " << text;
        EXPECT_GE(match[1].length(), c.fewestSpaces) << c.held << ": " << text;
        EXPECT_TRUE(test::spinUntil([&] { return !aKeyIsDown(); })) << c.held;
        EXPECT_TRUE(holdingIsOn()) << c.held;
    }
}

// Space held a moment, well short of the repeat delay: one space after the fix, whether the user
// lets go while the fix is typed or once it is done.
TEST_F(FixRunnerX11Test, ASpaceLetGoBeforeItRepeatsGivesOneSpaceAfterTheFix)
{
    // No repeat however slow the machine: the hold ends long before it.
    const AutoRepeat repeat(display, 30000, 40);
    const struct {
        const char* name;
        bool duringTheFix;
    } cases[] = {{"let go as the fix checks the field", true}, {"let go after the fix", false}};
    std::string shown = "hello world";
    for (const auto& c : cases) {
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XSync(display, False);
        typeSlowly(" ghbdtn");
        bool checked = false;
        switcher.onFixCheck = [&] {
            checked = true;
            if (c.duringTheFix)
                key(kSpace, false);
        };
        key(kSpace, true);
        EXPECT_TRUE(test::spinUntil([&] { return checked && !switcher.live->runner().working(); })) << c.name;
        if (!c.duringTheFix)
            key(kSpace, false);
        switcher.onFixCheck = nullptr;
        typeSlowly("a");
        shown += " привет ф";
        EXPECT_TRUE(fieldShows(shown)) << c.name;
        EXPECT_TRUE(test::spinUntil([&] { return !aKeyIsDown(); })) << c.name;
    }
    EXPECT_TRUE(holdingIsOn());
}

// Space typed right behind a word that went in while the switcher held the keys, and let go just as
// the held keys, its press among them, are played again: its release waits behind them, and the
// application still has Space down from the played press when the fix types the word's space.
// That space comes through, and no key stays down.
TEST_F(FixRunnerX11Test, ASpaceLetGoAsItsPressIsPlayedAgainLeavesTheFixItsSpace)
{
    // No repeat of the Space however slow the machine: the test lets go of it itself.
    const AutoRepeat repeat(display, 30000, 40);
    // The main thread is blocked from the first Space until the keys are in: its decision waits,
    // and the keyboard is held.
    key(kSpace, true);
    key(kSpace, false);
    ASSERT_TRUE(keyboardComesToBeHeld()) << "the Space did not hold the keyboard";
    for (char c : std::string_view("ghbdtn")) {
        key(position(c), true);
        key(position(c), false);
    }
    bool letGo = false;
    tap->beforeReplay = [&](const std::vector<TapGate::HeldKey>& keys) {
        const bool spaceDown = std::any_of(keys.begin(), keys.end(),
            [](const TapGate::HeldKey& held) { return held.isDown && held.keyCode == kSpace; });
        if (spaceDown && !std::exchange(letGo, true)) {
            key(kSpace, false);
            user->sync();
        }
    };
    key(kSpace, true);
    EXPECT_TRUE(fieldShows("hello world привет "));
    EXPECT_TRUE(letGo) << "the Space's press was not held";
    tap->beforeReplay = nullptr;
    EXPECT_TRUE(test::spinUntil([&] { return !aKeyIsDown(); }));
    typeSlowly("a");
    EXPECT_TRUE(fieldShows("hello world привет ф"));
}

// Keys held while the switcher decides go out in the layout they were typed in, though the user
// switched the layout before they were played.
TEST_F(FixRunnerX11Test, AHeldKeyComesOutInTheLayoutItWasTypedIn)
{
    XkbLockGroup(display, XkbUseCoreKbd, 0);
    XSync(display, False);
    typeSlowly(" ");
    // The main loop stays still until the layout is switched: the Space's decision waits for
    // it, and the keys behind the Space are held.
    key(kSpace, true);
    key(kSpace, false);
    ASSERT_TRUE(keyboardComesToBeHeld());
    for (char c : std::string_view(";a")) {
        key(position(c), true);
        key(position(c), false);
    }
    user->sync();
    XkbLockGroup(display, XkbUseCoreKbd, 1);
    XSync(display, False);
    EXPECT_TRUE(fieldShows("hello world  ;a"));
    XkbLockGroup(display, XkbUseCoreKbd, 0);
    XSync(display, False);
}

// In a terminal typing replaces no selection: the word just typed at the prompt, selected, is
// erased before its conversion is typed, and the program there gets exactly those keys.
TEST_F(FixRunnerX11Test, AWordJustTypedInATerminalAndSelectedIsErasedBeforeItsConversion)
{
    LEXORA_REQUIRE(::access("/usr/bin/xterm", X_OK) == 0, "xterm is not installed (scripts/setup)");
    LEXORA_REQUIRE(test::windowManagerRunning(), "openbox is not available");
    platform::QtPasteboard board;
    platform::installPasteboard(&board);
    // However the test ends: the conversion turns the Russian layout on, and the tests after
    // this one type in the first.
    struct Restore {
        Display* display;
        ~Restore()
        {
            platform::installPasteboard(nullptr);
            XkbLockGroup(display, XkbUseCoreKbd, 0);
            XSync(display, False);
        }
    } restore{display};
    test::TempDir dir;
    const auto record = dir / "input";
    auto received = [&] {
        std::ifstream in(record, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    // The recorder shows "ghbdtn" on its first line, where the user's typing would stand.
    test::ChildProcess terminal(TEST_DATA_DIR "/terminal/in-terminal",
        {"LEXORA_TERMINAL=/usr/bin/xterm", "LEXORA_RECORD=" + record.string()});
    ASSERT_TRUE(test::spinUntil([&] { return std::filesystem::exists(record.string() + ".ready"); }, 30));
    ASSERT_TRUE(test::activateClientOfClass(display, "XTerm"));
    ASSERT_TRUE(test::spinUntil([&] { return window->frontWindowClass() == "XTerm"; }, 30));
    auto xterm = platform::X11WindowFocus(display).activeWindow();
    ASSERT_TRUE(xterm);

    typeSlowly("ghbdtn");
    ASSERT_TRUE(test::spinUntil([&] { return received() == "ghbdtn"; }, 30)) << received();
    ASSERT_TRUE(test::spinUntil([&] { return switcher.live->engine().buffer().text() == "ghbdtn"; }, 30));
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(display, *xterm, DefaultRootWindow(display), 20, 8, &x, &y, &child);
    // The switcher is told of a click before the input thread's listeners are: a click the
    // conversion met would stop it as a user's click does.
    int clicksSeen = 0;
    auto clicks = switcher.input->listen([&](const platform::InputEvent& event) {
        if (event.kind == platform::InputEvent::Kind::buttonDown)
            ++clicksSeen;
    });
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    }
    XSync(display, False);
    ASSERT_TRUE(test::spinUntil([&] { return board.frontSelectionText() == "ghbdtn"; }, 30));
    ASSERT_TRUE(test::spinUntil([&] { return clicksSeen == 2; }, 30));
    ASSERT_TRUE(switcher.live->engine().buffer().isEmpty());

    switcher.live->manualConvert(ManualScope::lastWord);
    EXPECT_TRUE(test::spinUntil([&] { return received().ends_with("привет"); }, 30)) << received();
    // Six erasing keys between, whichever byte xterm sends for Backspace.
    const std::string all = received();
    ASSERT_EQ(all.size(), 6 + 6 + std::string("привет").size()) << all;
    EXPECT_EQ(all.substr(6, 6).find_first_not_of("\x7f\b"), std::string::npos) << all;
}
