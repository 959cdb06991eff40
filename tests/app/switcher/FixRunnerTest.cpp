/*
 * Runs a whole LiveSwitcher over simulated events, layouts, focus and time, and checks how a word
 * typed in the wrong layout is replaced, undone or warned about. The user's keys go onto the bus,
 * through the tap, which may hold them back, and into Editor from the tap's delivered list; the
 * switcher's own keys reach Editor directly through press(). Before a fix, the runner reads the
 * focused field, which is refreshed from Editor's text. Nothing happens until the main loop is
 * turned, so the tests choose between emitting keys in a batch and draining after each one.
 */
#include "app/switcher/FixRunner.h"

#include "app/switcher/InputSources.h"
#include "app/switcher/LiveSwitcher.h"
#include "app/switcher/SimSwitcherTap.h"
#include "app/switcher/SwitcherSounds.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/textio/FocusedText.h"
#include "base/Text.h"
#include "core/layout/KeyPositions.h"
#include "core/layout/LanguageModel.h"
#include "platform/accessibility/sim/SimAccessibility.h"
#include "platform/events/sim/SimInputEventSource.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/windows/sim/SimActiveWindow.h"
#include "tests/app/switcher/SimLayouts.h"
#include "tests/support/MainLoopFixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace lexora;
using namespace std::chrono_literals;
using platform::EventMark;
using platform::InputEvent;
using Sound = SwitcherSounds::Sound;
namespace B = lexora::BuiltinLayouts;

namespace {

using KeyPositions::kBackspace;
using KeyPositions::kShift;
using KeyPositions::kSpace;

// The focused editor: the user's keys that reach it and the switcher's keys in the order they
// arrive. The switcher's keys type in the layout of the locked group (0 us, 1 Russian).
class Editor final : public platform::KeySender {
public:
    explicit Editor(platform::sim::SimKeyboardSources& system)
        : system_(system)
    {
    }
    // Types one of the switcher's keys. The character depends on the layout current at this
    // moment: the key of "g" gives "п" once the Russian group is locked.
    void press(int64_t keyCode, uint32_t modifiers, EventMark mark) override
    {
        // The user's keys delivered before this press have to be in the text first, or they would
        // appear after it and the order under test would be lost.
        syncUser();
        presses.push_back({keyCode, mark});
        if (keyCode == kBackspace)
            return erase();
        if (keyCode == kSpace) {
            text_ += " ";
            return;
        }
        const KeyLayout& layout = system_.currentSourceID() == B::russian().id() ? B::russian() : B::us();
        auto text = layout.character(
            KeyStroke{uint16_t(keyCode), (modifiers & platform::KeyModifiers::shift) != 0, false});
        // A key without a character in the layout leaves a visible "?" instead of vanishing from
        // the compared text.
        text_ += text.value_or("?");
    }
    // Switches the simulated system itself, so that press() and the typer's currentGroup see the
    // same layout.
    void lockGroup(uint32_t group) override
    {
        system_.switchTo(group == 1 ? B::russian().id() : B::us().id());
    }
    // The user holds no modifier here.
    std::vector<int64_t> liftModifiers(platform::EventMark) override { return {}; }
    void restoreModifiers(const std::vector<int64_t>&, platform::EventMark) override { }

    // Applies what reached the application from the user (and the replays) since the last call.
    void syncUser()
    {
        if (!tap)
            return;
        // `seen_` remembers how far the list was read, so each event is applied once however often
        // the text is asked for.
        for (; seen_ < tap->delivered.size(); ++seen_) {
            const InputEvent& event = tap->delivered[seen_];
            if (event.kind != InputEvent::Kind::keyDown)
                continue;
            // A Backspace event carries "\b" as its text, which must delete instead of being
            // appended.
            if (event.keyCode == kBackspace)
                erase();
            else
                text_ += event.text;
        }
    }
    const std::string& text()
    {
        syncUser();
        return text_;
    }
    // Does not apply waiting user keys first; a caller that adds to the text reads it through
    // text(), as the paste service does.
    void setText(std::string text) { text_ = std::move(text); }
    void clear()
    {
        text_.clear();
        presses.clear();
        // Fits only a new tap, whose list starts empty. With the same tap, the old keys would be
        // typed again.
        seen_ = 0;
    }
    // Counts only the switcher's own Backspaces, not the user's, which arrive through the tap.
    int switcherBackspaces() const
    {
        return int(std::count_if(presses.begin(), presses.end(),
            [](const auto& p) { return p.first == kBackspace && p.second == EventMark::switcherTyping; }));
    }

    // Points at the tap that the live switcher owns. It is stale between live.reset() and the next
    // makeSwitcher(), so the text must not be read in between.
    SimSwitcherTap* tap = nullptr;
    std::vector<std::pair<int64_t, EventMark>> presses;

private:
    void erase()
    {
        // Removes a whole character, not a byte: "т" takes two bytes in UTF-8. An empty text stays
        // empty.
        auto characters = base::graphemes(text_);
        if (!characters.empty())
            text_.resize(text_.size() - characters.back().size());
    }
    platform::sim::SimKeyboardSources& system_;
    std::string text_;
    size_t seen_ = 0;
};

// The focused field, refreshed from what the application shows whenever its caret is read.
class ShownField final : public platform::AccessibleElement {
public:
    ShownField(std::shared_ptr<platform::AccessibleElement> inner, std::function<void()> refresh)
        : inner_(std::move(inner))
        , refresh_(std::move(refresh))
    {
    }
    int32_t processId() override { return inner_->processId(); }
    std::optional<platform::AccessibleRole> role() override { return inner_->role(); }
    bool isEditable() override { return inner_->isEditable(); }
    std::optional<platform::TextRange> selectedRange() override
    {
        // The only call that refreshes. Text read after the caret belongs to the same moment as
        // the caret; text read without asking for the caret is what the last refresh left.
        refresh_();
        return inner_->selectedRange();
    }
    std::optional<std::string> selectedText() override { return inner_->selectedText(); }
    std::optional<std::string> text(platform::TextRange range) override { return inner_->text(range); }
    std::optional<base::Rect> bounds(platform::TextRange range) override { return inner_->bounds(range); }
    std::optional<base::Rect> frame() override { return inner_->frame(); }
    std::optional<std::vector<platform::TextAttributeRun>> attributedText(platform::TextRange range) override
    {
        return inner_->attributedText(range);
    }

private:
    std::shared_ptr<platform::AccessibleElement> inner_;
    std::function<void()> refresh_;
};

// Owns the simulated desktop and the switcher on it. Most tests use the switcher built by the
// constructor; a table of cases builds a new one for each case.
class FixRunnerTest : public test::MainLoopTest {
public:
    FixRunnerTest()
    {
        (void)LanguageModels::shared().model("ru");
        (void)LanguageModels::shared().model("en");
        system.setSources({test::simSource(B::us()), test::simSource(B::russian())});
        system.switchTo(B::us().id());
        // The sources must learn of the current layout before the switcher starts on them.
        sources.refresh();
        platform::installActiveWindow(&window);
        window.front = platform::FrontApplication{"Editor", "editor", 1};
        SwitcherSounds::setPlayer([this](Sound sound) { sounds.push_back(sound); });

        SwitcherSettings settings;
        // Without a delay a fix needs no waiting between its keys. Tests that want to act in the
        // middle of a fix raise it.
        settings.keyDelayMs = 0;
        // The result must not depend on the dictionaries installed on the machine.
        settings.useSystemSpellChecker = false;
        module.setSettings(settings);
        makeSwitcher();
    }
    ~FixRunnerTest() override
    {
        // The switcher goes first: its callbacks use this fixture, the sound player and the active
        // window, which are taken away next.
        live.reset();
        SwitcherSounds::setPlayer({});
        platform::installActiveWindow(nullptr);
    }

    // Builds and starts a switcher on the fixture's current state. The real runner, selection and
    // manual services are used, except where the test has to see or steer something: focus, paste,
    // notices and the warning plate.
    void makeSwitcher()
    {
        LiveSwitcher::Services services;
        // What the tap sends goes back onto the same bus, so replayed keys can be heard by a bus
        // listener like the user's.
        auto tap
            = std::make_unique<SimSwitcherTap>(bus, [this](const InputEvent& event) { bus.emit(event); });
        // Taken before the tap is moved into the services.
        editor.tap = tap.get();
        services.tap = std::move(tap);
        services.sources = &sources;
        services.layouts = [] { return std::vector<KeyLayout>{B::us(), B::russian()}; };
        SwitcherTyper::Services typing;
        typing.locate
            = [](const std::string& character, uint32_t group) -> std::optional<platform::KeyLocation> {
            // Space is reported in the group asked for, so it never causes a change of layout.
            if (character == " ")
                return platform::KeyLocation{kSpace, group, 0};
            // The wanted group is tried first, then the other. For "п" in group 0 the US layout
            // has no key, so the answer is the key of "g" in group 1. A character found in neither
            // has no location.
            for (uint32_t g : {group, 1 - group}) {
                const KeyLayout& layout = g == 1 ? B::russian() : B::us();
                if (auto stroke = layout.stroke(character))
                    return platform::KeyLocation{stroke->keyCode, g, stroke->shift ? 1u : 0u};
            }
            return std::nullopt;
        };
        typing.currentGroup = [this] { return system.currentSourceID() == B::russian().id() ? 1u : 0u; };
        typing.capsLock = [] { return false; };
        // Reports success but adds nothing, so text that took this way would be missing from the
        // editor.
        typing.paste = [](const std::string&, std::function<void()> done) { done(); };
        services.typer = std::make_unique<SwitcherTyper>(editor, std::move(typing));
        services.runner = FixRunner::defaultServices();
        // A null field means that nothing is focused.
        services.runner.focusedText = [this]() -> std::optional<FocusedText> {
            if (!field)
                return std::nullopt;
            // Holds its own reference to the field's state, so an element already handed out keeps
            // working on the same state if the test replaces `field`.
            auto refresh = [this, field = field] {
                // With `screenShown` off the field keeps the text the test gave it, whatever is
                // typed. Otherwise it mirrors the editor, less the last `lateChars` bytes until
                // `lateUntil`: two off "ghbdtn " leave "ghbdt". The cut is limited to the text's
                // size, so a short text becomes empty instead of wrapping around.
                if (screenShown) {
                    field->text = editor.text();
                    // The application has the last keys but has not drawn them yet.
                    if (lateUntil && base::mainLoop().now() < *lateUntil)
                        field->text.resize(field->text.size() - std::min(lateChars, field->text.size()));
                }
                // The caret is at the end, counted in UTF-16 units: "привет " is 13 bytes but 7
                // units.
                field->selection = platform::TextRange{int64_t(base::utf16Length(field->text)), 0};
            };
            return FocusedText(std::make_shared<ShownField>(
                std::make_shared<platform::sim::SimAccessibleElement>(field, 50ms), refresh));
        };
        services.runner.paste = [this](const std::string& text, FixRunner::Done done) {
            pasted.push_back(text);
            // Appends at the end, so the old word has to be erased before the paste for the result
            // to be right.
            editor.setText(editor.text() + text);
            done();
        };
        services.runner.showNotice = [this](const std::string& text) { notices.push_back(text); };
        services.selection = SelectionConversion::defaultServices(&sources);
        services.manual = ManualConversion::defaultServices();
        services.corrector.showWarning
            = [this](const LayoutWarning::Preview& preview, const std::optional<std::string>&,
                  std::function<void()> onConvert, std::function<void()> onDismiss) {
                  // No plate is drawn. The preview is recorded and the latest plate's two answers
                  // are kept, so a test can press either by calling convert() or dismiss().
                  plates.push_back(preview);
                  convert = std::move(onConvert);
                  dismiss = std::move(onDismiss);
              };
        services.corrector.hideWarning = [this] { ++hides; };
        live = std::make_unique<LiveSwitcher>(module, std::move(services));
        ASSERT_TRUE(live->start());
    }

    // Stores the changed settings, then makes the running switcher drop its fixer and update its
    // gate, so that they hold from the next key on.
    void settings(const std::function<void(SwitcherSettings&)>& change)
    {
        SwitcherSettings s = module.settings();
        change(s);
        module.setSettings(s);
        live->dropFixer();
        live->updateGate();
    }

    static InputEvent key(int64_t keyCode, std::string text, bool down, std::vector<int64_t> held = {})
    {
        InputEvent e;
        e.kind = down ? InputEvent::Kind::keyDown : InputEvent::Kind::keyUp;
        e.keyCode = keyCode;
        e.xKeycode = uint32_t(keyCode + 100);
        // A key-up carries no text, so only the key-down can type.
        e.text = down ? std::move(text) : std::string();
        e.heldKeys = std::move(held);
        e.source = platform::InputSource::user;
        return e;
    }
    // Emits a key-down and its key-up without turning the main loop.
    void emitPress(int64_t keyCode, std::string text, std::vector<int64_t> held = {})
    {
        bus.emit(key(keyCode, std::move(text), true, held));
        bus.emit(key(keyCode, {}, false, held));
    }
    // Emits Latin letters and spaces by their US keys.
    void emitText(std::string_view text)
    {
        // The loop is not turned here: the whole string is on the bus before the switcher's queued
        // work runs, as with very fast typing. Use type() when each key should be dealt with
        // first.
        for (char c : text) {
            if (c == ' ') {
                emitPress(kSpace, " ");
                continue;
            }
            // Capitals become the same key with Shift held, as the buffer has to see the stroke
            // and not only the character.
            auto stroke = B::us().stroke(std::string(1, c));
            ASSERT_TRUE(stroke) << c;
            emitPress(stroke->keyCode, std::string(1, c),
                stroke->shift ? std::vector<int64_t>{kShift} : std::vector<int64_t>{});
        }
    }
    void type(std::string_view text)
    {
        // Turns the loop after each character, so the switcher has handled it, and may have
        // started a fix, before the next arrives.
        for (char c : text) {
            emitText(std::string_view(&c, 1));
            loop.drain();
        }
    }
    void backspace()
    {
        emitPress(kBackspace, "\b");
        loop.drain();
    }
    // Two seconds of simulated time cover even the slowest fix here: 14 presses at 100 ms take 1.4
    // s.
    void settle() { loop.advance(2s); }
    // How many replayed events were sent but not yet counted back by the gate; anything above zero
    // after the loop is quiet would be a leak.
    int inFlight()
    {
        return engine().gate().read([](const TapGate::State& s) { return s.hold.replaysInFlight; });
    }
    void click()
    {
        InputEvent e;
        e.kind = InputEvent::Kind::buttonDown;
        e.button = 1;
        bus.emit(e);
    }
    SwitcherEngine& engine() { return live->engine(); }
    FixRunner& runner() { return live->runner(); }

    platform::sim::SimKeyboardSources system;
    InputSources sources{system};
    platform::sim::SimActiveWindow window;
    platform::sim::SimInputEventSource bus;
    SwitcherModule module{SwitcherModule::Services{}};
    Editor editor{system};
    std::unique_ptr<LiveSwitcher> live;
    // Shared with the elements given to the runner. Reset it to have nothing focused.
    std::shared_ptr<platform::sim::SimAccessibleElement::State> field
        = std::make_shared<platform::sim::SimAccessibleElement::State>();
    bool screenShown = true;
    // Until then the field shows the editor's text without its last `lateChars` bytes.
    std::optional<std::chrono::steady_clock::time_point> lateUntil;
    size_t lateChars = 0;
    std::vector<Sound> sounds;
    std::vector<std::string> notices;
    std::vector<std::string> pasted;
    std::vector<LayoutWarning::Preview> plates;
    std::function<void()> convert;
    std::function<void()> dismiss;
    int hides = 0;
};

} // namespace

TEST_F(FixRunnerTest, AWordInTheWrongLayoutIsRetypedAndBackspaceUndoesIt)
{
    settings([](SwitcherSettings& s) {
        s.playSound = true;
        s.showHUD = true;
    });
    type("ghbdtn ");
    settle();
    EXPECT_EQ(editor.text(), "привет ");
    // Six letters and the Space that ended the word: the Space is erased and typed again.
    EXPECT_EQ(editor.switcherBackspaces(), 7);
    EXPECT_EQ(engine().buffer().text(), "привет ");
    EXPECT_EQ(system.currentSourceID(), B::russian().id());
    ASSERT_TRUE(engine().lastCorrection());
    // The correction covers the six letters only; the Space is key 6, just past the end.
    EXPECT_EQ(engine().lastCorrection()->range, (KeyRange{0, 6}));
    EXPECT_EQ(module.lastCorrection(), "ghbdtn → привет");
    EXPECT_EQ(notices, std::vector<std::string>{"ghbdtn → привет"});
    EXPECT_EQ(sounds, std::vector<Sound>{Sound::correction});
    EXPECT_FALSE(runner().working());
    EXPECT_TRUE(runner().lastEnd());

    // Here Backspace takes the fix back instead of deleting: the word, its Space and the US layout
    // all return.
    backspace();
    settle();
    EXPECT_EQ(editor.text(), "ghbdtn ");
    EXPECT_EQ(system.currentSourceID(), B::us().id());
    EXPECT_FALSE(engine().lastCorrection());
    EXPECT_EQ(notices.back(), "привет → ghbdtn");
    // An undo is not itself undone: the next Backspace deletes.
    backspace();
    settle();
    EXPECT_EQ(editor.text(), "ghbdtn");
}

// A field that shows other text stops the fix, while a field that shows nothing at all cannot
// contradict it and lets it run. A field that lags is given time, but not without end.
TEST_F(FixRunnerTest, TheTextAtTheCaretDecidesWhetherTheFixRuns)
{
    const struct {
        const char* name;
        std::function<void(FixRunnerTest&)> set;
        std::string expected;
    } cases[] = {
        {"the caret's text matches", [](FixRunnerTest&) {}, "привет "},
        {"the text changed unseen",
            [](FixRunnerTest& t) {
                t.screenShown = false;
                // One letter differs from the typed "ghbdtn ", so erasing seven characters would
                // destroy something the switcher did not see.
                t.field->text = "ghbdtx ";
            },
            "ghbdtn "},
        {"the field shows the word's last keys late",
            [](FixRunnerTest& t) {
                t.lateChars = 2;
                // Later than the first look at the field but soon enough for the runner to wait;
                // the next case's hour is never reached.
                t.lateUntil = base::mainLoop().now() + 40ms;
            },
            "привет "},
        {"the field never shows them",
            [](FixRunnerTest& t) {
                t.lateChars = 2;
                t.lateUntil = base::mainLoop().now() + 1h;
            },
            "ghbdtn "},
        {"the field shows none of the word yet",
            [](FixRunnerTest& t) {
                t.editor.setText("say ");
                // All seven typed characters are missing, so the field shows only "say ", the text
                // from before the word.
                t.lateChars = 7;
                t.lateUntil = base::mainLoop().now() + 40ms;
            },
            "say привет "},
        {"the field never shows any of it",
            [](FixRunnerTest& t) {
                t.editor.setText("say ");
                t.lateChars = 7;
                t.lateUntil = base::mainLoop().now() + 1h;
            },
            "say ghbdtn "},
        {"a password field", [](FixRunnerTest& t) { t.field->role = platform::AccessibleRole::passwordText; },
            "ghbdtn "},
        {"nothing focused", [](FixRunnerTest& t) { t.field.reset(); }, "привет "},
        {"no text exposed",
            [](FixRunnerTest& t) {
                t.screenShown = false;
                t.field->text = "";
            },
            "привет "},
    };
    for (const auto& c : cases) {
        // The old switcher goes before its surroundings change, and each case is set up before the
        // new one starts.
        live.reset();
        editor.clear();
        system.switchTo(B::us().id());
        field = std::make_shared<platform::sim::SimAccessibleElement::State>();
        screenShown = true;
        lateUntil.reset();
        c.set(*this);
        makeSwitcher();
        type("ghbdtn ");
        settle();
        EXPECT_EQ(editor.text(), c.expected) << c.name;
        if (c.expected == "ghbdtn ") {
            // A refused fix must stop before it erases anything; a partly deleted word would be
            // worse than a wrong one.
            EXPECT_EQ(editor.switcherBackspaces(), 0) << c.name;
            // The refused fix forgets the word once it ends.
            EXPECT_TRUE(engine().buffer().isEmpty()) << c.name;
            EXPECT_FALSE(engine().lastCorrection()) << c.name;
        }
    }
}

TEST_F(FixRunnerTest, AFixRequestedWhileOneWorksIsRefused)
{
    // With a delay between keys the fix is still under way when type() returns.
    settings([](SwitcherSettings& s) { s.keyDelayMs = 10; });
    type("ghbdtn ");
    ASSERT_TRUE(runner().working());
    int second = 0;
    // A busy runner returns false and drops the job instead of queueing it, so `second` stays 0
    // even after the first fix has ended.
    EXPECT_FALSE(runner().run([&](FixRunner::Done done) {
        ++second;
        done();
    }));
    EXPECT_FALSE(runner().undoLast(false));
    settle();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(editor.text(), "привет ");
    // An idle runner calls the job before run() returns, hence the check without turning the loop.
    EXPECT_TRUE(runner().run([&](FixRunner::Done done) {
        ++second;
        done();
    }));
    EXPECT_EQ(second, 1);
}

// Once it has erased, a fix clicked into completes: stopping would leave the word erased.
TEST_F(FixRunnerTest, AClickDuringAFixLetsItCompleteAndStillPlaysHeldKeys)
{
    settings([](SwitcherSettings& s) { s.keyDelayMs = 10; });
    type("ghbdtn ");
    loop.advance(40ms); // a few Backspaces are out
    ASSERT_GT(editor.presses.size(), 0u);
    // Typed in the middle of the fix, so the tap holds it back; the click then comes while it
    // waits.
    emitText("x");
    click();
    loop.advance(1s);
    loop.drain();
    settle();
    EXPECT_FALSE(runner().working());
    // The held key reached the application after the fix, and the word context is gone.
    EXPECT_EQ(editor.text(), "привет x");
    EXPECT_FALSE(engine().lastCorrection());
    // The click cleared the corrected word from the buffer, and the replayed "x" was recorded
    // after that, as the start of a new word.
    EXPECT_EQ(engine().buffer().text(), "x");
}

TEST_F(FixRunnerTest, TheWatchdogReleasesHeldKeysWhileALongFixGoesOn)
{
    // Seven Backspaces and seven characters make the 14 presses.
    settings([](SwitcherSettings& s) { s.keyDelayMs = 100; }); // 14 presses: 1.4 s
    type("ghbdtn ");
    emitText("xy");
    // The two checks enclose the moment of release: at 600 ms the keys are still held, by 800 ms
    // they are through, although the fix has 600 ms left. Keys may then land inside the word, but
    // the user's typing is not blocked for longer.
    loop.advance(600ms);
    EXPECT_EQ(editor.text().find("xy"), std::string::npos);
    loop.advance(200ms);
    loop.drain();
    EXPECT_TRUE(runner().working());
    EXPECT_NE(editor.text().find("xy"), std::string::npos);
    loop.advance(1s);
    EXPECT_FALSE(runner().working());
    // Keys typed after the watchdog are not held either until the fix ends.
    EXPECT_FALSE(engine().gate().read([](const TapGate::State& s) { return s.hold.suspended; }));
}

// The user's Space still down: the fix types all the same, and its key-up adds nothing.
TEST_F(FixRunnerTest, TheFixDoesNotWaitForTheUsersSpaceToComeUp)
{
    type("ghbdtn");
    // Only the key-down: the word is complete, but Space stays pressed while the fix runs.
    bus.emit(key(kSpace, " ", true));
    loop.drain();
    loop.advance(50ms);
    EXPECT_EQ(editor.text(), "привет ");
    bus.emit(key(kSpace, {}, false));
    settle();
    EXPECT_EQ(editor.text(), "привет ");
}

// Spaces typed while the word is decided (a second Space, or one held with its repeats) reach
// the application after the fix in the order they were typed, and no key is left down.
TEST_F(FixRunnerTest, SpacesTypedWhileTheWordIsDecidedComeOutInOrderAndComeUp)
{
    const struct {
        const char* name;
        std::function<void()> spaces;
        std::string expected;
    } cases[] = {
        {"a second Space behind the first", [this] { emitText("  "); }, "привет  a"},
        {"a Space held with its repeats",
            [this] {
                bus.emit(key(kSpace, " ", true));
                loop.drain();
                loop.advance(200ms);
                // One press and ten repeats make the eleven spaces expected below. They go on for
                // 400 ms, past the start of the fix.
                for (int i = 0; i < 10; ++i) {
                    InputEvent repeat = key(kSpace, " ", true);
                    repeat.isRepeat = true;
                    bus.emit(repeat);
                    loop.advance(40ms);
                }
                bus.emit(key(kSpace, {}, false));
            },
            "привет" + std::string(11, ' ') + "a"},
    };
    for (const auto& c : cases) {
        live.reset();
        editor.clear();
        system.switchTo(B::us().id());
        makeSwitcher();
        type("ghbdtn");
        c.spaces();
        // Emitted right behind the spaces, so it shows whether a later key can overtake them.
        emitText("a");
        loop.drain();
        settle();
        EXPECT_EQ(editor.text(), c.expected) << c.name;
        // A key goes down again only after it came up or as a repeat of itself, and every key
        // is up at the end.
        std::set<int64_t> down;
        // Replays the delivered events into a set of pressed keys. A key-up must find its key
        // there; at a key-down the set may hold nothing but the same key, which is a repeat.
        // "Space down, a down" without a Space up between them would fail.
        for (const InputEvent& e : editor.tap->delivered) {
            if (e.kind == InputEvent::Kind::keyUp) {
                EXPECT_TRUE(down.erase(e.keyCode)) << c.name << ": a key-up of a key not down: " << e.keyCode;
                continue;
            }
            for (int64_t other : down)
                EXPECT_EQ(other, e.keyCode) << c.name << ": pressed while another key is down";
            down.insert(e.keyCode);
        }
        EXPECT_TRUE(down.empty()) << c.name;
    }
}

TEST_F(FixRunnerTest, ARefusedUndoGivesBackTheBackspaceCountedInFlight)
{
    settings([](SwitcherSettings& s) { s.showHUD = true; });
    type("ghb");
    // Arms the Backspace undo although no correction was made, so the key is taken for an undo
    // that must then be refused.
    engine().armUndo(true);
    // Heard after the gate counted each event back.
    std::vector<int> counted;
    auto watch = bus.listen([&](const InputEvent& e) {
        if (e.mark == EventMark::replay)
            counted.push_back(inFlight());
    });
    emitPress(kBackspace, "\b");
    loop.drain();
    // The key-down and key-up are replayed as a pair: after the first is counted back one is left,
    // after the second none. A count that stayed above zero would leave the gate waiting.
    EXPECT_EQ(counted, (std::vector<int>{1, 0}));
    EXPECT_EQ(inFlight(), 0);
    // The refusal costs the user nothing: the Backspace still deletes the "b".
    EXPECT_EQ(editor.text(), "gh");
    EXPECT_EQ(sounds, std::vector<Sound>{Sound::refusal});
    EXPECT_EQ(notices, std::vector<std::string>{FixRunner::kNothingToUndo});
}

TEST_F(FixRunnerTest, UndoIsRefusedOnceTheCorrectedWordChanged)
{
    type("ghbdtn ");
    settle();
    ASSERT_TRUE(engine().lastCorrection());
    // Changes the corrected word behind the runner's back: the second letter becomes a capital, so
    // the buffer no longer matches what the fix typed.
    TypedBuffer changed = engine().buffer();
    changed.keys[1].text = "Р";
    engine().adopt(changed);
    EXPECT_FALSE(runner().undoLast(false));
    EXPECT_EQ(sounds, std::vector<Sound>{Sound::refusal});

    // Another key disarms the Backspace undo.
    engine().resetBuffer();
    type("ghbdtn ");
    settle();
    // The "d" disarms the undo and Backspace then deletes just that letter. Were the undo still
    // armed, the second word would turn back into "ghbdtn".
    type("d");
    backspace();
    settle();
    EXPECT_EQ(editor.text(), "привет привет ");
}

TEST_F(FixRunnerTest, TheSecondUndoOfAWordLearnsIt)
{
    for (int round = 0; round < 2; ++round) {
        // Each round starts with an empty buffer, so the same word is typed, corrected and undone
        // twice independently.
        engine().resetBuffer();
        type("ghbdtn ");
        settle();
        backspace();
        settle();
        type(" ");
    }
    const auto& learned = module.rules().learnedWords;
    // The word is learned as the user typed it, not in its converted form.
    EXPECT_NE(std::find(learned.begin(), learned.end(), "ghbdtn"), learned.end());
}

TEST_F(FixRunnerTest, AnApplicationRuleChoosesTheClipboard)
{
    LayoutRules rules = module.rules();
    // "editor" is the identifier of the front application set by the fixture, which is how the
    // rule comes to apply.
    rules.apps.push_back(AppRule{"editor", "Editor", AppSwitchMode::full, ReplaceMethod::clipboard});
    module.setRules(rules);
    // The rules were set past the settings() helper, so the fixer has to be dropped by hand for
    // the new rule to be used.
    live->dropFixer();
    EXPECT_EQ(runner().resolvedMethod(), ReplaceMethod::clipboard);
    type("ghbdtn ");
    settle();
    // The word and its Space are pasted in one go, not character by character.
    EXPECT_EQ(pasted, std::vector<std::string>{"привет "});
    EXPECT_EQ(editor.text(), "привет ");
}

TEST_F(FixRunnerTest, AWarningTicksTwiceGrowsWithTheNextWordsAndConvertsThemAll)
{
    settings([](SwitcherSettings& s) {
        s.autoAction = AutoAction::warn;
        s.warnSound = true;
        s.showHUD = true;
    });
    type("ghbdtn ");
    // In warning mode the text is left alone until the user agrees.
    EXPECT_EQ(editor.text(), "ghbdtn ");
    ASSERT_EQ(plates.size(), 1u);
    EXPECT_EQ(plates[0], LayoutWarning::Preview::words("ghbdtn", "привет"));
    EXPECT_EQ(sounds.size(), 1u);
    // The second tick waits for this gap, so before it only one sound has been heard.
    loop.advance(AutoCorrector::kWarningTickGap);
    EXPECT_EQ(sounds, (std::vector<Sound>{Sound::correction, Sound::correction}));

    type("ntrcn ");
    ASSERT_EQ(plates.size(), 2u);
    // The second wrong word joins the first in a single preview, and the warning does not tick
    // again for it.
    EXPECT_EQ(plates[1], LayoutWarning::Preview::words("ghbdtn ntrcn", "привет текст"));
    EXPECT_EQ(sounds.size(), 2u);

    // Busy: refused, and the warning stays.
    FixRunner::Done finishBusy;
    // Keeps the runner busy for as long as the test likes by holding back the job's `done`.
    ASSERT_TRUE(runner().run([&](FixRunner::Done done) { finishBusy = std::move(done); }));
    convert();
    EXPECT_EQ(sounds.back(), Sound::refusal);
    EXPECT_EQ(notices.back(), FixRunner::kBusy);
    EXPECT_TRUE(engine().warning());
    // Frees the runner, so the same convert() now goes through.
    finishBusy();

    convert();
    settle();
    EXPECT_EQ(editor.text(), "привет текст ");
    EXPECT_FALSE(engine().warning());
    ASSERT_TRUE(engine().lastCorrection());
    // The user asked for this conversion, so it does not count as automatic and the Backspace
    // below deletes only the Space.
    EXPECT_FALSE(engine().lastCorrection()->isAuto);
    // Only an automatic fix is undone by Backspace.
    backspace();
    EXPECT_EQ(editor.text(), "привет текст");
}

TEST_F(FixRunnerTest, AClosedWarningStaysClosedUntilTheNextReset)
{
    settings([](SwitcherSettings& s) { s.autoAction = AutoAction::warn; });
    type("ghbdtn ");
    ASSERT_EQ(plates.size(), 1u);
    dismiss();
    type("ntrcn ");
    // Still one plate: after a dismissal, further wrong words stay silent until something resets
    // the context.
    EXPECT_EQ(plates.size(), 1u);
    emitPress(36, "\r"); // Return resets
    loop.drain();
    type("ghbdtn ");
    EXPECT_EQ(plates.size(), 2u);

    // With the plate off, the warning is still there for the hotkey.
    settings([](SwitcherSettings& s) { s.warnShowsHint = false; });
    emitPress(36, "\r");
    loop.drain();
    type("ghbdtn ");
    EXPECT_EQ(plates.size(), 2u);
    EXPECT_TRUE(engine().warning());
    // Converts without a plate ever having been shown, so the warning itself has to hold all that
    // the conversion needs.
    live->corrector().convertWarning();
    settle();
    // Only the end is compared, because the earlier words and Returns are still in the editor.
    EXPECT_TRUE(editor.text().ends_with("привет ")) << editor.text();
}
