/*
 * Exercises SwitcherEngine over a simulated event bus, keyboard sources and window, with a fake
 * module as its owner. An emitted event passes the tap, which delivers it or holds it back; the
 * engine records it in the word buffer and in the longer-lived history, and after a Space calls
 * one of the Fixes callbacks to decide on the word. Decisions are made when the main loop turns,
 * so a test that emits several events before draining it sees keys arrive while a decision is
 * pending. Held keys are then released as replays and recorded like typed ones. The callbacks here
 * mostly count their calls and correct no text.
 */
#include "app/switcher/SwitcherEngine.h"

#include "app/switcher/InputSources.h"
#include "app/switcher/SimSwitcherTap.h"
#include "core/layout/KeyPositions.h"
#include "platform/events/sim/SimInputEventSource.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/windows/sim/SimActiveWindow.h"
#include "tests/app/switcher/SimLayouts.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace lexora;
using namespace std::chrono_literals;
using platform::EventMark;
using platform::InputEvent;
namespace M = platform::KeyModifiers;

namespace {

// An owner whose answers are public fields, so a test sets a pause, secure input or a setting
// directly. Such a change notifies nobody: the tests make it before start(), with updateGate()
// where the engine has run before.
class FakeModule final : public SwitcherEngine::Owner {
public:
    const SwitcherSettings& settings() const override { return settings_; }
    const LayoutRules& rules() const override { return rules_; }
    const std::optional<std::chrono::system_clock::time_point>& pausedUntil() const override
    {
        return paused;
    }
    const std::optional<std::string>& secureInputOwner() const override { return secure; }
    void updateSecureInput() override { ++secureReads; }
    void reportProblem(const std::string& text) override { problems.push_back(text); }
    void clearLastCorrection() override { ++menuClears; }
    void recordCorrection(const std::string&, const std::string&) override { }
    void noteUndo(const std::string&) override { }

    SwitcherSettings settings_;
    LayoutRules rules_;
    std::optional<std::chrono::system_clock::time_point> paused;
    // A value, even an empty name, means secure input is on; the tests turn it on with an empty
    // string.
    std::optional<std::string> secure;
    int secureReads = 0;
    // Counts the engine's requests to forget the last correction.
    int menuClears = 0;
    std::vector<std::string> problems;
};

using KeyPositions::kShift;
using KeyPositions::kSpace;

class SwitcherEngineTest : public test::MainLoopTest {
protected:
    SwitcherEngineTest()
    {
        system.setSources(test::simBuiltinSources());
        system.switchTo(BuiltinLayouts::us().id());
        // The simulated system has just switched layouts, and sources has to read it again before
        // keys are typed.
        sources.refresh();
        platform::installActiveWindow(&window);
        window.front = platform::FrontApplication{"Editor", "editor", 1};
        auto tap
            = std::make_unique<SimSwitcherTap>(bus, [this](const InputEvent& event) { bus.emit(event); });
        // The engine takes ownership of the tap below. This plain pointer gives the tests access
        // to it and is valid only while the engine exists.
        this->tap = tap.get();
        engine = std::make_unique<SwitcherEngine>(module, &sources, std::move(tap));
        fixes.autoCorrect = [this] { ++autoCorrections; };
        fixes.warnIfNeeded = [this] { ++warnings; };
        fixes.interrupt = [this] { ++interrupts; };
        engine->setFixes(fixes);
    }
    ~SwitcherEngineTest() override
    {
        // The engine goes while the window is still installed. The global pointer is cleared next,
        // before the window member itself is destroyed.
        engine.reset();
        platform::installActiveWindow(nullptr);
    }

    // Builds a key event. A key-up carries no text, so deliveredText() counts a letter once, and a
    // marked event is given the program itself as its source instead of the user.
    static InputEvent event(
        int64_t keyCode, std::string text, bool down = true, EventMark mark = EventMark::none)
    {
        InputEvent e;
        e.kind = down ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
        e.keyCode = keyCode;
        e.xKeycode = uint32_t(keyCode + 100);
        e.text = down ? std::move(text) : std::string();
        e.mark = mark;
        e.source = mark == EventMark::none ? platform::InputSource::user : platform::InputSource::own;
        return e;
    }
    // A key-down and its key-up, with modifiers held.
    void press(int64_t keyCode, std::string text, std::vector<int64_t> held = {})
    {
        auto down = event(keyCode, std::move(text));
        down.heldKeys = held;
        bus.emit(down);
        auto up = event(keyCode, {}, false);
        up.heldKeys = held;
        bus.emit(up);
        // The loop turns after each stroke, so a Space typed through here is decided on before the
        // next key is emitted. Tests that need keys to arrive during a decision use bus.emit()
        // directly.
        loop.drain();
    }
    // Types Latin letters and spaces by their US key codes.
    void type(std::string_view text)
    {
        for (char c : text) {
            if (c == ' ') {
                press(kSpace, " ");
                continue;
            }
            auto stroke = BuiltinLayouts::us().stroke(std::string(1, c));
            // A failed assertion returns from type() alone; the calling test goes on with the
            // failure recorded.
            ASSERT_TRUE(stroke) << c;
            press(stroke->keyCode, std::string(1, c),
                stroke->shift ? std::vector<int64_t>{kShift} : std::vector<int64_t>{});
        }
    }
    void click()
    {
        InputEvent e;
        e.kind = InputEvent::Kind::buttonDown;
        e.button = 1;
        bus.emit(e);
        loop.drain();
    }
    // Joins the text in order of delivery, replayed keys included, so it shows both lost and
    // reordered letters.
    std::string deliveredText() const
    {
        std::string text;
        for (const auto& e : tap->delivered)
            text += e.text;
        return text;
    }
    bool isHolding() const
    {
        // True when at least one event is waiting. A gate that would hold the next key but has
        // none yet gives false.
        return engine->gate().read([](const TapGate::State& s) { return !s.hold.held.empty(); });
    }

    // The order matters: sources is built over system, and the engine over sources, the module and
    // a tap on the bus, so what is referred to comes first and is destroyed last.
    platform::sim::SimKeyboardSources system;
    InputSources sources{system};
    platform::sim::SimActiveWindow window;
    platform::sim::SimInputEventSource bus;
    FakeModule module;
    SimSwitcherTap* tap = nullptr;
    std::unique_ptr<SwitcherEngine> engine;
    SwitcherEngine::Fixes fixes;
    int autoCorrections = 0;
    int warnings = 0;
    int interrupts = 0;
};

} // namespace

TEST_F(SwitcherEngineTest, RecordsTypedKeysWithTheirLayoutInBothBuffers)
{
    ASSERT_TRUE(engine->start());
    type("ghbdtn");
    EXPECT_EQ(engine->buffer().text(), "ghbdtn");
    EXPECT_EQ(engine->history().text(), "ghbdtn");
    ASSERT_EQ(engine->buffer().keys.size(), 6u);
    EXPECT_EQ(engine->buffer().keys[0].layoutID, BuiltinLayouts::us().id());
    // The first key, g, is kept as key code 5 next to its layout, so the buffer knows the key
    // pressed as well as the letter it gave.
    EXPECT_EQ(engine->buffer().keys[0].stroke, (KeyStroke{5, false, false}));
    EXPECT_EQ(deliveredText(), "ghbdtn");
}

TEST_F(SwitcherEngineTest, KeysThatEndTheWordContextResetTheBuffer)
{
    // Held keys 55 and 59 turn a letter into a shortcut, while Shift and 58 still type text, so
    // the word goes on. Keys that move the caret, end the line or leave the field end the word,
    // whether they carry text or not.
    const struct {
        const char* name;
        int64_t keyCode;
        std::string text;
        std::vector<int64_t> held;
        bool resets;
    } cases[] = {
        {"Ctrl (Command) + letter", 8, "c", {55}, true},
        {"Super (Control) + letter", 8, "c", {59}, true},
        {"Shift + letter", 8, "C", {kShift}, false},
        {"Alt (Option) character", 8, "©", {58}, false},
        {"left arrow", 123, "", {}, true},
        {"down arrow", 125, "", {}, true},
        {"Home", 115, "", {}, true},
        {"End", 119, "", {}, true},
        {"Page Up", 116, "", {}, true},
        {"Page Down", 121, "", {}, true},
        {"Forward Delete", 117, "", {}, true},
        {"Return", 36, "\r", {}, true},
        {"Tab", 48, "\t", {}, true},
        {"Escape", 53, "\x1b", {}, true},
        {"keypad Enter", 76, "\r", {}, true},
        {"control character", 0, "\x01", {}, true},
        {"Shift alone", kShift, "", {kShift}, false},
    };
    ASSERT_TRUE(engine->start());
    for (const auto& c : cases) {
        engine->resetBuffer();
        // Three letters stand in the buffer before the key, so an empty buffer afterwards means
        // that the key cleared it.
        type("ghb");
        press(c.keyCode, c.text, c.held);
        EXPECT_EQ(engine->buffer().isEmpty(), c.resets) << c.name;
    }
    // An Option character is recorded without a stroke.
    engine->resetBuffer();
    press(8, "©", {58});
    ASSERT_EQ(engine->buffer().keys.size(), 1u);
    EXPECT_FALSE(engine->buffer().keys[0].stroke);
}

TEST_F(SwitcherEngineTest, BackspaceErasesFromBothBuffersOrCancelsADeadKey)
{
    ASSERT_TRUE(engine->start());
    type("ghb");
    // Puts a correction in place by hand, so that the Backspace can be seen to drop it along with
    // the letter.
    engine->corrected(LayoutCorrection{{0, 3}, {}, {}, std::nullopt, BuiltinLayouts::russianPC(), true, {}});
    press(51, "\b");
    EXPECT_EQ(engine->buffer().text(), "gh");
    EXPECT_EQ(engine->history().text(), "gh");
    EXPECT_FALSE(engine->lastCorrection());

    system.switchTo("org.freedesktop.xkb.us(dead)");
    sources.refresh();
    press(39, ""); // dead acute
    EXPECT_EQ(engine->buffer().text(), "gh");
    // This Backspace is spent on the waiting accent, so the "h" before it stays.
    press(51, "\b");
    EXPECT_EQ(engine->buffer().text(), "gh");
    // The cancelled accent no longer composes with the next letter.
    press(14, "e");
    EXPECT_EQ(engine->buffer().text(), "ghe");
}

TEST_F(SwitcherEngineTest, DeadKeysComposeWithTheNextKeyOrReset)
{
    system.switchTo("org.freedesktop.xkb.us(dead)");
    sources.refresh();
    ASSERT_TRUE(engine->start());
    type("caf");
    press(39, "");
    // The event already carries the composed letter, and the buffer takes it as one character. The
    // dead key before it added nothing.
    press(14, "é");
    EXPECT_EQ(engine->buffer().text(), "café");

    press(39, "");
    press(39, ""); // a second dead key
    // The whole word goes, «café» included, and not just the two accents.
    EXPECT_TRUE(engine->buffer().isEmpty());
    // Nothing waits to compose any more.
    press(14, "e");
    EXPECT_EQ(engine->buffer().text(), "e");
}

TEST_F(SwitcherEngineTest, IdleTypingResetsTheBufferAndTheIdleCheckAlsoTheHistory)
{
    // The limit is 7 s and the checks come every 5 s. The one at 5 s finds the typing 5 s old and
    // leaves it. At 8 s the "d" itself arrives past the limit, so it starts a new buffer while the
    // history goes on.
    module.settings_.idleResetSeconds = 7;
    ASSERT_TRUE(engine->start());
    type("ghb");
    loop.advance(8s); // the check at 5 s finds the typing recent
    type("d");
    EXPECT_EQ(engine->buffer().text(), "d");
    EXPECT_EQ(engine->history().text(), "ghbd");
    EXPECT_EQ(module.menuClears, 0);
    // This moves the clock from 8 s to 21 s. The check at 10 s finds the "d" 2 s old, and by the
    // one at 20 s it is 12 s old, well past the limit.
    loop.advance(13s); // the checks run every 5 s
    EXPECT_TRUE(engine->buffer().isEmpty());
    EXPECT_TRUE(engine->history().isEmpty());
    EXPECT_EQ(module.menuClears, 1);
}

TEST_F(SwitcherEngineTest, ActivationClearsHistoryAndTheBufferOrDefersWhileFixing)
{
    ASSERT_TRUE(engine->start());
    EXPECT_EQ(engine->frontApplication(), "editor");
    type("ghb");
    window.activate(platform::FrontApplication{"Terminal", "term", 2});
    EXPECT_EQ(engine->frontApplication(), "term");
    EXPECT_TRUE(engine->buffer().isEmpty());
    EXPECT_TRUE(engine->history().isEmpty());
    EXPECT_GE(module.secureReads, 1);

    type("ghb");
    engine->fixStarted();
    window.activate(platform::FrontApplication{"Editor", "editor", 1});
    EXPECT_TRUE(engine->history().isEmpty());
    // During a fix the history still goes at once, but the buffer's reset is put off and the fix
    // is asked to stop.
    EXPECT_EQ(engine->buffer().text(), "ghb");
    EXPECT_EQ(interrupts, 1);
}

TEST_F(SwitcherEngineTest, ClicksResetUnlessOnTheWarningPlate)
{
    // Captured by reference, so changing it later moves the pointer off the plate without setting
    // the callbacks again.
    bool onPlate = true;
    fixes.pointerOnWarning = [&] { return onPlate; };
    engine->setFixes(fixes);
    ASSERT_TRUE(engine->start());
    type("ghb");
    click();
    EXPECT_EQ(engine->buffer().text(), "ghb");
    onPlate = false;
    click();
    EXPECT_TRUE(engine->buffer().isEmpty());
    // A click empties the buffer alone. The history is kept, and typedJustBefore() can still
    // answer after clicks.
    EXPECT_EQ(engine->history().text(), "ghb");
}

TEST_F(SwitcherEngineTest, OwnKeysAndOtherInputNeverEnterTheBuffer)
{
    ASSERT_TRUE(engine->start());
    type("ghb");
    // Text the switcher types itself is skipped and leaves the word alone. Other input of the
    // program's own, like the paste below, changes the field in a way the buffer does not follow,
    // so it resets it.
    bus.emit(event(0, "a", true, EventMark::switcherTyping));
    loop.drain();
    EXPECT_EQ(engine->buffer().text(), "ghb");
    bus.emit(event(9, "v", true, EventMark::ownInput)); // a paste
    loop.drain();
    EXPECT_TRUE(engine->buffer().isEmpty());
}

TEST_F(SwitcherEngineTest, SpaceHoldsTheNextKeysUntilTheDecisionThenReplaysThem)
{
    int seenAtDecision = -1;
    fixes.autoCorrect = [&] {
        ++autoCorrections;
        // Counts what had been delivered at the moment of the decision; the check below depends on
        // this order.
        seenAtDecision = int(tap->delivered.size());
    };
    engine->setFixes(fixes);
    ASSERT_TRUE(engine->start());
    type("ghbdtn");
    // The Space and the next keys arrive before the main thread turns.
    bus.emit(event(kSpace, " "));
    bus.emit(event(kSpace, {}, false));
    bus.emit(event(16, "y"));
    bus.emit(event(16, {}, false));
    EXPECT_TRUE(isHolding());
    // The Space itself goes through at once; holding begins with the event after it, its own
    // key-up.
    EXPECT_EQ(deliveredText(), "ghbdtn ");
    loop.drain();
    EXPECT_EQ(autoCorrections, 1);
    // Six letters, down and up, make 12 events, and the Space's key-down is the 13th.
    EXPECT_EQ(seenAtDecision, 13); // the decision came before the Space's key-up and "y"
    EXPECT_FALSE(isHolding());
    EXPECT_EQ(deliveredText(), "ghbdtn y");
    // The replayed "y" is recorded as well, so the buffer matches the field.
    EXPECT_EQ(engine->buffer().text(), "ghbdtn y");
    EXPECT_TRUE(engine->gate().read([](const TapGate::State& s) { return s.hold.isQuiet(); }));
}

TEST_F(SwitcherEngineTest, WarningModeAndPausesNeverHold)
{
    // Warning mode lets the keys through and calls warnIfNeeded instead. The other three rows call
    // neither callback.
    const struct {
        const char* name;
        std::function<void(FakeModule&)> set;
        int autoCorrections;
        int warnings;
    } cases[] = {
        {"warn", [](FakeModule& m) { m.settings_.autoAction = AutoAction::warn; }, 0, 1},
        {"auto off", [](FakeModule& m) { m.settings_.autoEnabled = false; }, 0, 0},
        {"paused", [](FakeModule& m) { m.paused = std::chrono::system_clock::time_point::max(); }, 0, 0},
        {"secure input", [](FakeModule& m) { m.secure = ""; }, 0, 0},
    };
    for (const auto& c : cases) {
        FakeModule fresh;
        // Assigned into the same object, because the engine was built with it and would not see a
        // new one.
        module = fresh;
        c.set(module);
        autoCorrections = warnings = 0;
        // The engine is stopped at this point, and the gate has to learn the new settings before
        // keys arrive.
        engine->updateGate();
        ASSERT_TRUE(engine->start());
        type("ghbdtn");
        bus.emit(event(kSpace, " "));
        bus.emit(event(16, "y"));
        // The loop has not turned since the Space, which is the moment when automatic correction
        // would be holding the "y".
        EXPECT_FALSE(isHolding()) << c.name;
        loop.drain();
        EXPECT_EQ(autoCorrections, c.autoCorrections) << c.name;
        EXPECT_EQ(warnings, c.warnings) << c.name;
        engine->stop();
    }
}

TEST_F(SwitcherEngineTest, SecureInputRecordsNothing)
{
    module.secure = "";
    ASSERT_TRUE(engine->start());
    type("secret");
    EXPECT_TRUE(engine->buffer().isEmpty());
    EXPECT_TRUE(engine->history().isEmpty());
    // The keys still reach the application; it is the recording that stops.
    EXPECT_EQ(deliveredText(), "secret");
}

TEST_F(SwitcherEngineTest, ARefusedUndoGivesTheBackspaceBack)
{
    // Stands for an undo that cannot be made, so the key that asked for it has to go to the
    // application after all.
    fixes.undoLast = [](bool, int) { return false; };
    engine->setFixes(fixes);
    ASSERT_TRUE(engine->start());
    type("ghb");
    // With the undo armed, the next Backspace is kept from the application until the main loop has
    // tried to undo.
    engine->armUndo(true);
    bus.emit(event(51, "\b"));
    EXPECT_TRUE(tap->delivered.empty() || tap->delivered.back().keyCode != 51);
    loop.drain();
    ASSERT_GE(tap->delivered.size(), 2u);
    // One more event follows the given-back key-down, so it is looked up second from the end.
    EXPECT_EQ(tap->delivered[tap->delivered.size() - 2].keyCode, 51);
    EXPECT_EQ(tap->delivered[tap->delivered.size() - 2].mark, EventMark::replay);
    EXPECT_EQ(engine->buffer().text(), "gh"); // the given-back Backspace is recorded like the user's
}

TEST_F(SwitcherEngineTest, StopPlaysBackWhatIsHeldAndForgetsEverything)
{
    ASSERT_TRUE(engine->start());
    type("ghb");
    // A fix underway makes the gate hold the user's keys, here "d" and its key-up.
    engine->fixStarted();
    bus.emit(event(2, "d"));
    bus.emit(event(2, {}, false));
    ASSERT_TRUE(isHolding());
    engine->stop();
    EXPECT_TRUE(engine->buffer().isEmpty());
    EXPECT_TRUE(engine->history().isEmpty());
    // Nothing is held any more even before the loop turns; draining it then brings the "d" to the
    // application, so stopping loses no typed letter.
    EXPECT_FALSE(isHolding());
    loop.drain();
    EXPECT_EQ(deliveredText(), "ghbd");

    // The fix is over for the engine: a click after a restart forgets the word, no fix to stop.
    ASSERT_TRUE(engine->start());
    type("x");
    click();
    EXPECT_TRUE(engine->buffer().isEmpty());
    EXPECT_EQ(interrupts, 0);
}

TEST_F(SwitcherEngineTest, LostReplaysTurnHoldingOffAndReportTheProblem)
{
    // The tap drops the released keys, so the engine waits for a replay that does not arrive.
    tap->loseReplays = true;
    ASSERT_TRUE(engine->start());
    type("ghbdtn");
    bus.emit(event(kSpace, " "));
    bus.emit(event(16, "y"));
    loop.drain(); // "y" is released but never comes back
    // Long enough for a replay that was sent to count as lost; the next typed key then finds it
    // overdue.
    loop.advance(600ms);
    type("x");
    ASSERT_EQ(module.problems.size(), 1u);
    EXPECT_EQ(module.problems[0], SwitcherEngine::kReplaysLostProblem);
    // A Space would normally start holding again. After the loss it does not, and the problem is
    // not reported a second time.
    type(" z");
    EXPECT_FALSE(isHolding());
    EXPECT_EQ(module.problems.size(), 1u);
}

// A busy machine sends the released keys on late: a key typed meanwhile waits behind them and
// holding stays on; once sent, a key that still does not come back is lost all the same.
TEST_F(SwitcherEngineTest, ReplaysSentLateAreNotLostButLostOnesStillAre)
{
    // The tap keeps the released keys until sendWaiting(), as if the machine had not got round to
    // sending them.
    tap->sendLate = true;
    ASSERT_TRUE(engine->start());
    type("ghbdtn");
    bus.emit(event(kSpace, " "));
    bus.emit(event(16, "y"));
    loop.drain(); // "y" is released but not sent yet
    loop.advance(600ms);
    type("x");
    // The same 600 ms pass as in the test above, but the "y" has not been sent yet, so the wait
    // does not count as a loss.
    EXPECT_TRUE(module.problems.empty());
    tap->sendLate = false;
    tap->sendWaiting();
    loop.drain();
    // The "x" was typed before the "y" went out, yet comes after it: new keys queue behind
    // released ones, which keeps the order of typing.
    EXPECT_EQ(deliveredText(), "ghbdtn yx");
    EXPECT_TRUE(module.problems.empty());

    // Holding is still on after the late replay, so this Space holds the "t", and now the tap
    // really drops it.
    tap->loseReplays = true;
    bus.emit(event(kSpace, " "));
    bus.emit(event(17, "t"));
    loop.drain(); // "t" is sent and never comes back
    loop.advance(600ms);
    type("z");
    ASSERT_EQ(module.problems.size(), 1u);
    EXPECT_EQ(module.problems[0], SwitcherEngine::kReplaysLostProblem);
}

TEST_F(SwitcherEngineTest, AFailedTapFailsTheStart)
{
    tap->failsToStart = true;
    EXPECT_FALSE(engine->start());
}

// Clicks leave a terminal's caret where it was: the text typed before them still stands before
// it, until a key is typed or moves the caret.
TEST_F(SwitcherEngineTest, TellsWhatWasTypedJustBeforeTheCaretAcrossClicks)
{
    // After "ls ghbdtn": c a click, x a letter, L the Left arrow, S Shift, R Return.
    const struct {
        const char* after;
        const char* selected;
        bool typedJustBefore;
    } cases[] = {
        {"", "ghbdtn", true},
        {"cc", "ghbdtn", true},
        {"c", "dtn", true},
        {"c", "ghb", false},
        {"cx", "ghbdtn", false},
        {"cL", "ghbdtn", false},
        {"cS", "ghbdtn", true},
        {"R", "ghbdtn", false},
    };
    ASSERT_TRUE(engine->start());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.after) + " " + c.selected);
        // Empties the buffer left by the previous case, so that its steps do not mix with the next
        // "ls ghbdtn".
        engine->resetBuffer();
        type("ls ghbdtn");
        for (char step : std::string_view(c.after)) {
            if (step == 'c')
                click();
            else if (step == 'x')
                type("x");
            else if (step == 'L')
                press(123, "");
            else if (step == 'S')
                press(kShift, "");
            else
                press(36, "\r");
        }
        // The selected text has to be the very end of what was typed: "dtn" qualifies, while "ghb"
        // was typed but has letters after it. An "x" adds a letter and the arrow or Return moves
        // the caret, so "ghbdtn" no longer matches. Shift alone does neither.
        EXPECT_EQ(engine->typedJustBefore(c.selected), c.typedJustBefore);
    }
}
