/*
 * Checks what is read from the focused element and, as important, which ranges the element is
 * asked for. Tests change the state shared with the simulated application, take a fresh
 * FocusedText, and then look at its answer and at the requests recorded by the simulated element.
 * Ranges are a start and a length, and rectangles are flipped from a top origin to a bottom one.
 * The last tests cover the conversion of accessibility attributes to rich text and the limits for
 * long selections.
 */
#include "app/textio/FocusedText.h"

#include "platform/qt/Screens.h"
#include "tests/app/textio/SimDesktopTest.h"

using lexora::FocusedText;
using platform::AccessibleRole;
using platform::TextRange;
using namespace std::chrono_literals;

namespace {

double primaryScreenHeight() { return platform::primaryScreen()->frame.height; }

class FocusedTextTest : public test::SimDesktopTest {
protected:
    FocusedTextTest()
    {
        startApp();
        // The text is long enough for the ranges used below, and as all characters are alike, the
        // recorded ranges tell which part was read.
        state().text = std::string(200, 'x');
    }
    // The state is shared with the application's focused field, so a change made here is seen by
    // the next read.
    platform::sim::SimAccessibleElement::State& state() { return *app->focused; }
    // Takes the focused element anew on each call. It dereferences the result without a check, so
    // a test must leave accessibility enabled and a field in focus.
    FocusedText focused() { return *FocusedText::current(FocusedText::kPanelTimeout); }
    // This is the element handed out last, so it must be asked for after focused(), and its
    // records belong to that latest call.
    platform::sim::SimAccessibleElement& element() { return *accessibility.lastElement; }
};

} // namespace

// A reported editable state wins over the role, as the document case shows. Without it, a label or
// a button is certainly not editable, while a text field, another role or no role at all leaves
// the answer open, which is the empty optional and not false.
TEST_F(FocusedTextTest, EditabilityIsTriState)
{
    struct {
        bool editableState;
        std::optional<AccessibleRole> role;
        std::optional<bool> expected;
    } cases[] = {
        {true, AccessibleRole::document, true},
        {false, AccessibleRole::label, false},
        {false, AccessibleRole::button, false},
        {false, AccessibleRole::text, std::nullopt},
        {false, AccessibleRole::other, std::nullopt},
        {false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        state().editable = c.editableState;
        state().role = c.role;
        EXPECT_EQ(focused().isEditable(), c.expected) << int(c.role.value_or(AccessibleRole::other));
    }
}

TEST_F(FocusedTextTest, TextBeforeTheCaretAndTheSelectionReadsTheRightRange)
{
    state().selection = TextRange{50, 0};
    EXPECT_EQ(focused().textBeforeCaret(120), std::string(50, 'x'));
    // A limit of 120 before a caret at 50 would start at -70, so the range is cut at the start of
    // the text and 50 characters are asked for.
    EXPECT_EQ(element().textRangesAsked.back(), (TextRange{0, 50}));

    state().selection = TextRange{50, 3};
    // A selection of three characters is not a caret, so this call gives nothing where
    // textBeforeSelection would answer.
    EXPECT_EQ(focused().textBeforeCaret(120), std::nullopt);

    state().selection = TextRange{100, 5};
    EXPECT_TRUE(focused().textBeforeSelection(40));
    // Here the limit applies in full: 100 - 40 = 60, and the selected characters are left out.
    EXPECT_EQ(element().textRangesAsked.back(), (TextRange{60, 40}));

    // A negative start is treated like a missing selection and does not lead to a range being
    // computed from it.
    state().selection = TextRange{-1, 0};
    EXPECT_EQ(focused().textBeforeSelection(40), std::nullopt);
    state().selection = std::nullopt;
    EXPECT_EQ(focused().textBeforeSelection(40), std::nullopt);
}

TEST_F(FocusedTextTest, APasswordFieldIsSecureAndReadsNothing)
{
    state().role = AccessibleRole::passwordText;
    state().selection = TextRange{0, 5};
    auto field = focused();
    EXPECT_TRUE(field.isSecure());
    EXPECT_EQ(field.selectedText(), std::nullopt);
    EXPECT_EQ(field.textBeforeSelection(40), std::nullopt);
    EXPECT_EQ(field.attributedSelection(), std::nullopt);
    // The empty results above are not enough, since the text could have been fetched and dropped.
    // This shows that the element was never asked for it.
    EXPECT_TRUE(element().textRangesAsked.empty());
}

TEST_F(FocusedTextTest, BoundsAreFlippedAndKeptOnlyOnAScreen)
{
    struct {
        const char* name;
        base::Rect native;
        std::optional<base::Rect> expected;
    } cases[] = {
        {"flipped", {100, 50, 8, 20}, base::Rect{100, primaryScreenHeight() - 70, 8, 20}},
        {"a caret of width 0 is kept", {100, 50, 0, 20}, base::Rect{100, primaryScreenHeight() - 70, 0, 20}},
        {"height 0 gives none", {100, 50, 8, 0}, std::nullopt},
        {"off every screen", {5000, 50, 8, 20}, std::nullopt},
    };
    for (const auto& c : cases) {
        state().selection = TextRange{10, 2};
        state().rangeBounds = {{10, c.native}};
        EXPECT_EQ(focused().selectionBounds(), c.expected) << c.name;
    }
}

TEST_F(FocusedTextTest, CaretBoundsProbeTheUnitBeforeTheCaret)
{
    // The second rectangle has no width, as is usual for an empty range, and is still accepted for
    // the caret at the start.
    state().rangeBounds = {{9, base::Rect{1, 1, 5, 10}}, {0, base::Rect{1, 1, 0, 10}}};
    state().selection = TextRange{10, 0};
    EXPECT_TRUE(focused().caretBounds());
    // The caret at 10 is measured through the character at 9, because a range of one character has
    // an extent that an empty range may lack.
    EXPECT_EQ(element().rangesAsked.back(), (TextRange{9, 1}));
    state().selection = TextRange{0, 0};
    EXPECT_TRUE(focused().caretBounds());
    // At the start of the text there is no character before the caret, so the empty range itself
    // is asked for instead of one starting at -1.
    EXPECT_EQ(element().rangesAsked.back(), (TextRange{0, 0}));
}

TEST_F(FocusedTextTest, FrameOfZeroHeightGivesNone)
{
    state().frame = base::Rect{10, 10, 200, 0};
    EXPECT_EQ(focused().frame(), std::nullopt);
    state().frame = base::Rect{10, 10, 200, 22};
    EXPECT_EQ(focused().frame(), (base::Rect{10, primaryScreenHeight() - 32, 200, 22}));
}

// Either cause gives an empty result, so callers need one check for both. Accessibility is enabled
// again in between so that the second expectation rests on the missing focus alone.
TEST_F(FocusedTextTest, NothingWithoutAccessibilityOrFocus)
{
    accessibility.enabled = false;
    EXPECT_FALSE(FocusedText::current(FocusedText::kPanelTimeout));
    accessibility.enabled = true;
    accessibility.focused = nullptr;
    EXPECT_FALSE(FocusedText::current(FocusedText::kPanelTimeout));
}

TEST(AttributedTextFromRuns, ReadsTheAccessibilityAttributes)
{
    auto text = lexora::attributedTextFromRuns({{"a", {{"size", "12"}, {"weight", "700"}}},
        {"b", {{"family-name", "DejaVu Sans Mono"}, {"style", "italic"}}}, {"c", {{"strikethrough", "true"}}},
        {"d", {{"strikethrough", "false"}, {"weight", "400"}}}});
    ASSERT_EQ(text.runs.size(), 4u);
    EXPECT_EQ(text.runs[0].attributes.fontSize, 12.0);
    EXPECT_TRUE(text.runs[0].attributes.bold);
    EXPECT_TRUE(text.runs[1].attributes.monospace);
    EXPECT_TRUE(text.runs[1].attributes.italic);
    EXPECT_TRUE(text.runs[2].attributes.strike);
    // Weight 400 and a strikethrough of "false" are the plain values, so this run must equal
    // default attributes. Testing for the mere presence of an attribute would make it struck out.
    EXPECT_EQ(text.runs[3].attributes, lexora::AttributedText::Attributes{});
}

// A toolkit measures a range character by character: a long selection's extents are asked of its
// start only, and its formatting is not read run by run.
TEST_F(FocusedTextTest, ALongSelectionIsMeasuredAndReadByItsStart)
{
    const int64_t longest = FocusedText::kMaxBoundsLength;
    // The longest selection below starts at 5 and ends at the limit plus 6, so ten extra
    // characters keep it inside the text.
    state().text = std::string(size_t(FocusedText::kMaxAttributedLength) + 10, 'x');
    state().rangeBounds = {{5, base::Rect{1, 1, 5, 10}}};
    state().attributed = std::vector<platform::TextAttributeRun>{{"x", {}}};
    const struct {
        int64_t length;
        int64_t measured;
        bool formatted;
    } cases[] = {
        {3, 3, true},
        {longest, longest, true},
        {longest + 1, longest, true},
        {FocusedText::kMaxAttributedLength + 1, longest, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        state().selection = TextRange{5, c.length};
        EXPECT_TRUE(focused().selectionBounds());
        EXPECT_EQ(element().rangesAsked.back(), (TextRange{5, c.measured}));
        // With characters selected, the caret's bounds come from the same shortened range as those
        // of the selection, and not from the character before it.
        EXPECT_TRUE(focused().caretBounds());
        EXPECT_EQ(element().rangesAsked.back(), (TextRange{5, c.measured}));
        EXPECT_EQ(focused().attributedSelection().has_value(), c.formatted);
    }
}
