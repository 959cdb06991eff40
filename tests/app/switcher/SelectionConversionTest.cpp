/*
 * Tests conversion of a selection or, when there is none, of the word before the caret. A case
 * prepares the editor, the front application and the ways its text can be read, restarts the
 * switcher, presses convert(), and compares the text, the selection left behind, the refusals and
 * the keys sent. The keys matter as much as the text: finding a word may mean selecting it with
 * keystrokes, which has to be undone if nothing is converted, and a terminal must receive no such
 * keys.
 */
#include "app/switcher/SelectionConversion.h"

#include "app/switcher/FixRunner.h"
#include "tests/app/switcher/ConversionDesktop.h"

#include <gtest/gtest.h>

using namespace lexora;
using namespace std::chrono_literals;

namespace {

class SelectionConversionTest : public test::ConversionDesktop {
protected:
    // Counts presses of key 124 without modifiers, the plain Right arrow that drops a selection
    // made while looking for a word.
    int rightArrows() const
    {
        return int(
            std::count(editor.presses.begin(), editor.presses.end(), std::pair<int64_t, uint32_t>{124, 0}));
    }
};

std::string repeated(std::string_view word, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += word;
    return text;
}

} // namespace

TEST_F(SelectionConversionTest, ConvertsWhatIsSelectedOrTheWordBeforeTheCaret)
{
    struct Case {
        const char* name;
        std::string text;
        platform::TextRange selection;
        // Accessibility shows the field; otherwise only the clipboard does.
        bool accessible;
        std::string application;
        // A copy of an empty selection gives the whole line.
        bool copiesLine;
        bool selectAfterConversion;
        std::string expected;
        platform::TextRange expectedSelection;
        std::string refusal;
        // Whether the engine keeps the conversion as its last correction.
        bool remembered;
        // One when a word was looked for before the caret but not converted; none when a
        // conversion replaced the selection.
        int rightArrows;
    };
    // 43 times 7 characters is 301, one more than the 300 that are still selected again. The
    // converted text has as many characters but more bytes, so its expected caret is written as
    // 301 and not taken from size().
    const std::string longText = repeated("ghbdtn ", 43);
    const std::string longConverted = repeated("привет ", 43);
    // The two whole-line rows differ in the application. For "code" the copied line is not taken
    // for a selection, and the word before the caret is converted. Elsewhere the copy "ok ghbdtn"
    // with its line break counts as selected, becomes «щл привет» with a line break, and goes in
    // at the caret: 9 characters plus 10 put the caret at 19.
    const Case cases[] = {
        {"a selection accessibility shows", "ok ghbdtn", {3, 6}, true, kEditorID, false, false, "ok привет",
            {9, 0}, "", true, 0},
        {"a selection only a copy shows", "ok ghbdtn", {3, 6}, false, kEditorID, false, false, "ok привет",
            {9, 0}, "", true, 0},
        {"punctuation, by the text before it", "привет&", {6, 1}, true, kEditorID, false, false, "привет.",
            {7, 0}, "", true, 0},
        {"the word before the caret", "ok ghbdtn", {9, 0}, false, kEditorID, false, false, "ok привет",
            {9, 0}, "", true, 0},
        {"a code editor's whole-line copy", "ok ghbdtn", {9, 0}, false, "code", true, false, "ok привет",
            {9, 0}, "", true, 0},
        {"a whole line copied elsewhere is the selection", "ok ghbdtn", {9, 0}, false, kEditorID, true, false,
            "ok ghbdtnщл привет\n", {19, 0}, "", true, 0},
        {"the previous word is across a line break", "ghbdtn\n", {7, 0}, false, kEditorID, false, false,
            "ghbdtn\n", {7, 0}, "", false, 1},
        {"nothing before the caret", "", {0, 0}, false, kEditorID, false, false, "", {0, 0},
            SelectionConversion::kNothingFound, false, 1},
        {"a word without a conversion", "123", {3, 0}, false, kEditorID, false, false, "123", {3, 0},
            SelectionConversion::kNoConversion, false, 1},
        {"selected again after conversion", "ok ghbdtn", {3, 6}, true, kEditorID, false, true, "ok привет",
            {3, 6}, "", false, 0},
        {"over 300 characters: pasted, not selected again", longText, {0, int64_t(longText.size())}, true,
            kEditorID, false, true, longConverted, {301, 0}, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switcher is destroyed before the desktop changes, so the old one does not react to
        // the activation or the new text.
        live.reset();
        window.activate(platform::FrontApplication{"Редактор", c.application, 4242});
        accessibility.enabled = c.accessible;
        editor.copiesLine = c.copiesLine;
        editor.presses.clear();
        editor.set(c.text, c.selection.location, c.selection.length);
        notices.clear();
        sounds.clear();
        clipboardPastes = 0;
        start();
        settings([&](SwitcherSettings& s) {
            s.showHUD = true;
            s.selectAfterConversion = c.selectAfterConversion;
        });
        convert();
        EXPECT_EQ(text(), c.expected);
        EXPECT_EQ(editor.field->selection, c.expectedSelection);
        EXPECT_EQ(refusals(), c.refusal.empty() ? 0 : 1);
        if (!c.refusal.empty()) {
            EXPECT_EQ(notices.back(), c.refusal);
        }
        EXPECT_EQ(engine().lastCorrection().has_value(), c.remembered);
        EXPECT_EQ(rightArrows(), c.rightArrows);
        // The clipboard carries the 301-character text alone; in the other rows nothing is pasted.
        EXPECT_EQ(clipboardPastes, c.expected == longConverted ? 1 : 0);
    }
}

TEST_F(SelectionConversionTest, ARefusedSelectionPressedAgainWithinFiveSecondsGoesToTheOtherLayout)
{
    struct Case {
        std::chrono::milliseconds wait;
        std::string text;
    };
    // "/" is the same key in both layouts of the pair; only the third layout changes it.
    for (const Case& c : {Case{4900ms, "привет."}, Case{5s, "привет/"}}) {
        SCOPED_TRACE(c.wait.count());
        live.reset();
        editor.set("привет/", 6, 1);
        sounds.clear();
        start({BuiltinLayouts::us(), BuiltinLayouts::russian(), BuiltinLayouts::ukrainian()});
        // Taken before the first press, so the wait is measured from the press whatever time
        // convert() itself uses.
        const auto pressed = loop.now();
        convert();
        // The first press tries the pair's other layout, gets the same "/" and refuses.
        ASSERT_EQ(text(), "привет/");
        waitSince(pressed, c.wait);
        convert();
        EXPECT_EQ(text(), c.text);
        // At 4.9 s the second press moves on to the Ukrainian layout and gets a full stop, so the
        // first refusal stays the only one. At 5 s it starts over with the pair and refuses again,
        // which makes two.
        EXPECT_EQ(refusals(), c.text == "привет/" ? 2 : 1);
    }
}

// In a terminal no key selects, deselects or copies: Shift or Ctrl with an arrow reaches the
// program running there as an escape sequence, and a copy key with nothing selected may reach it
// as an interrupt. What the terminal holds selected is read with no key at all.
TEST_F(SelectionConversionTest, InATerminalNoKeySelectsOrDeselects)
{
    struct Case {
        const char* terminal;
        std::optional<std::string> selected;
        std::string expected;
        std::string refusal;
        // Only a terminal with a copy key that holds a selection is sent that key.
        int copyKeys = 0;
    };
    // XTerm's selection is read without a key, while Terminator is sent its copy key once. With
    // nothing selected there is no fallback to the word before the caret, since selecting it would
    // take arrow keys.
    const Case cases[] = {
        {"XTerm", "ghbdtn", "привет", ""},
        {"XTerm", std::nullopt, "ghbdtn", SelectionConversion::kNothingFound},
        {"kitty", std::nullopt, "ghbdtn", SelectionConversion::kNothingFound},
        {"konsole", std::nullopt, "ghbdtn", SelectionConversion::kNothingFound},
        {"Terminator", "ghbdtn", "привет", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal) + " " + c.selected.value_or("(none)"));
        live.reset();
        window.activate(platform::FrontApplication{"Терминал", c.terminal, 4242});
        accessibility.enabled = false;
        pasteboard.frontSelection = c.selected;
        // With a selection the whole word is marked from 0; without one the caret stands after its
        // last letter.
        editor.set("ghbdtn", c.selected ? 0 : 6, c.selected ? 6 : 0);
        editor.presses.clear();
        copyKeys = 0;
        notices.clear();
        sounds.clear();
        start();
        settings([](SwitcherSettings& s) {
            s.showHUD = true;
            // Asked for on purpose: even with this setting on, a converted selection must not be
            // selected again with arrows.
            s.selectAfterConversion = true;
        });
        convert();
        EXPECT_EQ(text(), c.expected);
        EXPECT_EQ(refusals(), c.refusal.empty() ? 0 : 1);
        for (const auto& [key, modifiers] : editor.presses) {
            EXPECT_NE(key, KeyPositions::kLeftArrow);
            EXPECT_NE(key, KeyPositions::kRightArrow);
        }
        EXPECT_EQ(copyKeys, c.copyKeys);
    }
    pasteboard.frontSelection.reset();
}
