/*
 * Drives the manual conversion hotkey on a simulated desktop: a test types or sets text in the
 * editor, presses convert(), and compares the field, the notices, the refusals and the engine's
 * last correction. That correction links one press to the next: a conversion leaves it, a press
 * soon afterwards reverts the text and clears it, and a press that comes late or after more typing
 * converts anew. Table tests share one fixture among their cases, so each pass rebuilds the
 * switcher and puts back what the previous case changed.
 */
#include "app/switcher/ManualConversion.h"

#include "app/switcher/FixRunner.h"
#include "tests/app/switcher/ConversionDesktop.h"

#include <gtest/gtest.h>

using namespace lexora;
using namespace std::chrono_literals;
namespace B = lexora::BuiltinLayouts;

namespace {

class ManualConversionTest : public test::ConversionDesktop {
public:
    // A fresh switcher that has just converted "ghbdtn" typed in the wrong layout.
    void restartWithAConversion()
    {
        // The old switcher goes first, so its recorded keys and last correction cannot reach the
        // next case.
        live.reset();
        editor.set("");
        start();
        type("ghbdtn");
        convert();
    }
};

} // namespace

TEST_F(ManualConversionTest, SecondPressWithinTenSecondsRevertsUnlessSomethingCameBetween)
{
    struct Case {
        const char* name;
        std::function<void(ManualConversionTest&)> between;
        std::string text;
        // Whether the second press made a correction of its own (a revert leaves none).
        bool corrected;
    };
    // The 9.9 s and 10 s rows end in the same text, because converting «привет» anew also gives
    // "ghbdtn". The stored correction is what tells them apart: none after a revert, a new one
    // after a conversion. So the time limit lies above 9.9 s, and at exactly 10 s a revert is no
    // longer made.
    const Case cases[] = {
        {"pressed again at once", [](ManualConversionTest&) {}, "ghbdtn", false},
        {"pressed again after 9.9 s",
            [](ManualConversionTest& t) { t.waitSince(t.engine().lastCorrection()->time, 9900ms); }, "ghbdtn",
            false},
        {"pressed again after 10 s",
            [](ManualConversionTest& t) { t.waitSince(t.engine().lastCorrection()->time, 10s); }, "ghbdtn",
            true},
        {"a key typed first", [](ManualConversionTest& t) { t.type(" rfr"); }, "привет как", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWithAConversion();
        // Without a first conversion the second press would have nothing to revert, and the case
        // would prove nothing.
        ASSERT_EQ(text(), "привет");
        c.between(*this);
        convert();
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(engine().lastCorrection().has_value(), c.corrected);
    }
}

// The last key is long past (a selection made with the mouse, say): the idle check that ticks
// between the two presses leaves the fresh correction alone.
TEST_F(ManualConversionTest, AConversionAfterALongPauseIsRevertedByTheSecondPress)
{
    start();
    type("ghbdtn");
    loop.advance(33s);
    convert();
    ASSERT_EQ(text(), "привет");
    // At the second press the last key is 36 s old but the correction only 3 s, so the time to
    // revert has to be counted from the correction.
    loop.advance(3s);
    convert();
    EXPECT_EQ(text(), "ghbdtn");
}

TEST_F(ManualConversionTest, WithThreeLayoutsEachPressMovesOnUntilTheSourceLayoutReverts)
{
    start({B::us(), B::russian(), B::ukrainian()});
    settings([](SwitcherSettings& s) { s.repeatBehavior = RepeatBehavior::nextLayout; });
    // The keys l, s, v type «дым» in Russian and «дім» in Ukrainian. Just the middle letter
    // differs, which shows at which layout a press has arrived.
    type("lsv");
    convert();
    EXPECT_EQ(text(), "дым");
    convert();
    EXPECT_EQ(text(), "дім");
    convert();
    EXPECT_EQ(text(), "lsv");
    // Coming back to the source layout counts as a revert, so no correction is left.
    EXPECT_FALSE(engine().lastCorrection());
}

TEST_F(ManualConversionTest, PressesWhileAFixOrADecisionIsUnderwayAreIgnoredSilently)
{
    struct Case {
        const char* name;
        std::function<void(ManualConversionTest&)> setup;
        // Whether the press starts a fix of its own.
        bool converts;
        // Whether the setup leaves an automatic decision pending, whose own fix may then change
        // the text.
        bool decides = false;
    };
    // Runs an empty fix that reports itself done at once, then lets the given time pass before the
    // press. The two rows using it place the end of the quiet time: at 250 ms a press is still
    // ignored, at 260 ms it converts.
    auto sinceFix = [](std::chrono::milliseconds wait) {
        return [wait](ManualConversionTest& t) {
            t.runner().run([](FixRunner::Done done) { done(); });
            t.loop.advance(wait);
        };
    };
    // Keeps the callback that ends the long-running fix, so the runner stays busy until the test
    // calls it. The last case's lambda captures it by reference.
    FixRunner::Done finishBusy;
    const Case cases[] = {
        {"0.25 s after a fix", sinceFix(250ms), false},
        {"0.26 s after a fix", sinceFix(260ms), true},
        {"while keys wait for a decision",
            [](ManualConversionTest& t) {
                t.settings([](SwitcherSettings& s) { s.autoEnabled = true; });
                t.live->updateGate();
                // The Space is in, and the main loop has not turned to decide on it.
                t.bus.emit(t.keyDown(KeyPositions::kSpace, " "));
            },
            false, true},
        {"while a fix works",
            [&](ManualConversionTest& t) {
                t.runner().run([&](FixRunner::Done done) { finishBusy = std::move(done); });
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWithAConversion();
        type(" rfr");
        sounds.clear();
        c.setup(*this);
        // In the last case the runner is working before the press, so what counts is a change from
        // idle to working.
        const bool busy = runner().working();
        // Called directly, with the runner examined before settle() gives the new fix time to
        // finish.
        live->manualConvert(ManualScope::lastWord);
        EXPECT_EQ(runner().working() && !busy, c.converts);
        // Taking the callback out also empties finishBusy, so the following pass does not call it
        // a second time.
        if (auto done = std::exchange(finishBusy, nullptr))
            done();
        settle();
        // After the decision the text is the automatic fix's.
        if (c.converts || !c.decides) {
            EXPECT_EQ(text(), c.converts ? "привет как" : "привет rfr");
        }
        EXPECT_EQ(refusals(), 0);
    }
}

TEST_F(ManualConversionTest, RefusesWithItsReasonAndLeavesTheTextAlone)
{
    struct Case {
        const char* name;
        std::function<void(ManualConversionTest&)> setup;
        const char* notice;
    };
    const Case cases[] = {
        {"secure input",
            [](ManualConversionTest& t) {
                t.type("ghbdtn");
                t.editor.field->role = platform::AccessibleRole::passwordText;
            },
            ManualConversion::kSecureInput},
        {"the application's rule is off",
            [](ManualConversionTest& t) {
                t.type("ghbdtn");
                LayoutRules rules = t.module.rules();
                rules.apps.push_back({kEditorID, "Редактор", AppSwitchMode::off, ReplaceMethod::auto_});
                t.module.setRules(rules);
            },
            ManualConversion::kAppOff},
        {"a password field",
            [](ManualConversionTest& t) {
                t.type("ghbdtn");
                // With secure input reported as off, the field's role is the one ground left for
                // refusing, and the notice differs from that of the first case.
                t.secureInputOn = [] { return false; };
                t.editor.field->role = platform::AccessibleRole::passwordText;
            },
            ManualConversion::kPasswordField},
        {"no plan for the typed keys", [](ManualConversionTest& t) { t.type("  "); },
            ManualConversion::kNothingToFix},
        {"the text at the caret changed",
            [](ManualConversionTest& t) {
                t.type("ghbdtn");
                // The recorded keys say "ghbdtn" while the field now ends in "ghbdtm", so
                // replacing by the recorded length would overwrite text that was never typed.
                t.editor.set("ghbdtm");
            },
            FixRunner::kTextChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        live.reset();
        // The rules, the secure input answer and the field's role live outside the switcher, so
        // rebuilding it does not restore them.
        module.setRules(LayoutRules());
        secureInputOn = nullptr;
        editor.field->role = platform::AccessibleRole::text;
        editor.set("");
        sounds.clear();
        notices.clear();
        start();
        settings([](SwitcherSettings& s) { s.showHUD = true; });
        c.setup(*this);
        const std::string before = text();
        convert();
        EXPECT_EQ(text(), before);
        EXPECT_EQ(notices, std::vector<std::string>{c.notice});
        EXPECT_EQ(refusals(), 1);
        EXPECT_FALSE(engine().lastCorrection());
    }
}

TEST_F(ManualConversionTest, WithNothingTypedConvertsTheWrongTailOfTheLineBeforeTheCaret)
{
    start();
    editor.set("first line\nhello ghbdtn");
    // The widest scope plans the text it never saw typed as the wrong-layout tail.
    convert(ManualScope::allRecent);
    // "hello" and the first line stay: the tail reaches back just over what reads as the wrong
    // layout.
    EXPECT_EQ(text(), "first line\nhello привет");
    convert();
    EXPECT_EQ(text(), "first line\nhello ghbdtn");
}

TEST_F(ManualConversionTest, AConversionThatDidNotReachTheFieldIsNotRevertedByTheNextPress)
{
    start();
    editor.set("ghbdtn", 0, 6);
    // The field drops the input sent to it, so the old text is still there when the fix looks for
    // its result.
    editor.ignoresInput = true;
    settings([](SwitcherSettings& s) { s.showHUD = true; });
    convert();
    EXPECT_EQ(text(), "ghbdtn");
    EXPECT_EQ(notices, std::vector<std::string>{FixRunner::kTextChanged});
    EXPECT_FALSE(engine().lastCorrection());

    // The next press converts again instead of "reverting" a change that never happened.
    editor.ignoresInput = false;
    convert();
    EXPECT_EQ(text(), "привет");
    EXPECT_TRUE(engine().lastCorrection());
}

TEST_F(ManualConversionTest, ASelectionConversionIsRevertedByASecondPress)
{
    start();
    editor.set("ok ghbdtn", 3, 6);
    convert();
    EXPECT_EQ(text(), "ok привет");
    convert();
    EXPECT_EQ(text(), "ok ghbdtn");
}
