/*
 * Checks how the text, clipboard, formatting and anchor of a captured context are gathered from a
 * simulated front application. The fixture gives that application one text field with known text
 * and geometry, and each test changes the field, the permission or the copy reply before
 * capturing. Text can come by two routes, a read through accessibility or a copy shortcut, so many
 * tests check the recorded shortcut presses as well as the text, to show which route ran. Full
 * captures finish through a callback while virtual time is advanced, whereas the clipboard and
 * anchor queries return directly.
 */
#include "app/textio/ContextCapture.h"

#include "app/textio/Clipboard.h"
#include "app/textio/FocusedText.h"
#include "platform/qt/Screens.h"
#include "tests/app/textio/SimDesktopTest.h"

using lexora::CapturedContext;
using platform::Pasteboard;
using platform::TextRange;
using namespace std::chrono_literals;

namespace {

// Accessibility rectangles in these tests count y from the top of the screen and captured anchors
// count it from the bottom, so expected values are worked out from this height.
double screenHeight() { return platform::primaryScreen()->frame.height; }

class ContextCaptureTest : public test::SimDesktopTest {
protected:
    ContextCaptureTest()
    {
        // The application has to exist before its focused field can be filled in below.
        startApp();
        pasteboard.write({{{Pasteboard::kTextType, "clip"}, {Pasteboard::kHtmlType, "<i>clip</i>"}}});
        auto& field = *app->focused;
        field.text = "hello world";
        // The bounds are keyed by the start of the range. In "hello world" the selection "world"
        // starts at 6, and a caret at 5 is measured by the character before it, which starts at 4.
        field.rangeBounds = {{6, base::Rect{100, 100, 40, 20}}, {4, base::Rect{90, 100, 8, 20}}};
        field.frame = base::Rect{50, 90, 400, 22};
    }

    // Runs a capture to its end on virtual time. The callback may come at once or after delays, so
    // the loop moves in steps of 10 ms, at most 100 of them, which gives a capture one virtual
    // second. A capture that never answers fails the expectation and yields an empty context, so
    // the calling test goes on without reading an empty optional.
    CapturedContext capture(bool preferCopy)
    {
        std::optional<CapturedContext> result;
        lexora::ContextCapture::capture(
            preferCopy, [&](CapturedContext context) { result = std::move(context); });
        for (int step = 0; step < 100 && !result; ++step)
            loop.advance(10ms);
        EXPECT_TRUE(result);
        return result.value_or(CapturedContext{});
    }

    // Sets what the application puts on the clipboard when it receives the copy shortcut. The HTML
    // differs from the plain text, so a test can tell that the rich form came from this copy and
    // not from the fixture's clipboard.
    void copies(const std::string& text)
    {
        app->copies = platform::PasteboardItem{
            {Pasteboard::kTextType, text}, {Pasteboard::kHtmlType, "<b>" + text + "</b>"}};
    }
};

} // namespace

TEST_F(ContextCaptureTest, FrontmostOnlyHasTheApplicationAndTheClipboard)
{
    CapturedContext context = lexora::ContextCapture::frontmostOnly();
    EXPECT_EQ(context.appName, "Редактор");
    EXPECT_EQ(context.bundleID, "org.example.Editor");
    EXPECT_EQ(context.clipboard, "clip");
    EXPECT_FALSE(context.inputAnchor);
    // The fixture's clipboard does hold HTML, so this shows that the quick query leaves the rich
    // form out.
    EXPECT_FALSE(context.clipboardRich);
}

TEST_F(ContextCaptureTest, WithoutThePermissionNothingIsReadOrCopied)
{
    privacy.states[platform::Privacy::accessibility] = platform::PrivacyState::denied;
    // Both routes could deliver "world" here, so the empty text below is due to the denied
    // permission alone.
    app->focused->selection = TextRange{6, 5};
    copies("world");
    CapturedContext context = capture(false);
    EXPECT_EQ(context.text, "");
    EXPECT_EQ(context.appName, "Редактор");
    ASSERT_TRUE(context.clipboardRich);
    EXPECT_EQ(context.clipboardRich->html, "<i>clip</i>");
    // A time-out is recorded when accessibility is put to use, so an empty list shows that the
    // denial was noticed before any element was asked.
    EXPECT_TRUE(accessibility.timeouts.empty());
    EXPECT_TRUE(app->presses.empty());
}

TEST_F(ContextCaptureTest, SelectionReadThroughAccessibilityWithItsFormatting)
{
    app->focused->selection = TextRange{6, 5};
    app->focused->attributed = std::vector<platform::TextAttributeRun>{{"world", {{"weight", "700"}}}};
    CapturedContext context = capture(false);
    EXPECT_EQ(context.text, "world");
    EXPECT_EQ(context.isEditable, true);
    // The native rectangle starts at y 100 and is 20 high, so its bottom edge is 120 below the top
    // of the screen. With a screen 1080 high the flipped y would be 960.
    EXPECT_EQ(context.inputAnchor, (base::Rect{100, screenHeight() - 120, 40, 20}));
    ASSERT_TRUE(context.selectionRich && context.selectionRich->attributed);
    EXPECT_TRUE(context.selectionRich->attributed->runs.at(0).attributes.bold);
    EXPECT_TRUE(app->presses.empty());
    // A single entry means the time-out was set once for the whole capture, not again for each
    // read.
    EXPECT_EQ(accessibility.timeouts, std::vector<std::chrono::milliseconds>{250ms});
}

// The first stage delivers the text and the anchor at once, together with a function that reads
// the formatting later. With a caret there is no formatting to read, so that function comes back
// empty and must be tested before it is called.
TEST_F(ContextCaptureTest, ThePanelsCaptureLeavesTheFormattingForLaterAndAsksNoPermission)
{
    app->focused->attributed = std::vector<platform::TextAttributeRun>{{"world", {{"weight", "700"}}}};
    struct Case {
        const char* name;
        std::optional<TextRange> selection;
        bool leavesRest;
    };
    const Case cases[] = {{"a selection", TextRange{6, 5}, true}, {"a caret", TextRange{5, 0}, false}};
    for (const Case& c : cases) {
        app->focused->selection = c.selection;
        // The count of permission reads grows over the whole test, so it is taken afresh before
        // each case and compared with itself afterwards.
        int asked = privacy.reads[platform::Privacy::accessibility];
        std::optional<CapturedContext> first;
        lexora::ContextCapture::CaptureRest rest;
        lexora::ContextCapture::captureFirst(false, true, [&](CapturedContext context, auto left) {
            first = std::move(context);
            rest = std::move(left);
        });
        // The loop has not been advanced, so the callback must have run inside captureFirst.
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(privacy.reads[platform::Privacy::accessibility], asked) << c.name;
        EXPECT_EQ(first->text, c.leavesRest ? "world" : "") << c.name;
        EXPECT_TRUE(first->inputAnchor) << c.name;
        EXPECT_FALSE(first->selectionRich) << c.name;
        ASSERT_EQ(bool(rest), c.leavesRest) << c.name;
        if (!rest)
            continue;
        // The second stage fills the formatting into the context it is handed, and the checks
        // below look at the same object as those above.
        rest(*first);
        ASSERT_TRUE(first->selectionRich && first->selectionRich->attributed) << c.name;
        EXPECT_TRUE(first->selectionRich->attributed->runs.at(0).attributes.bold) << c.name;
    }
    EXPECT_TRUE(app->presses.empty());
}

TEST_F(ContextCaptureTest, ACaretInATextFieldNeedsNoCopy)
{
    app->focused->selection = TextRange{5, 0};
    copies("never");
    CapturedContext context = capture(false);
    EXPECT_EQ(context.text, "");
    // The caret at 5 takes its anchor from the bounds of the character at 4, which are 8 wide and
    // 20 high at y 100, hence again 120 from the top.
    EXPECT_EQ(context.inputAnchor, (base::Rect{90, screenHeight() - 120, 8, 20}));
    EXPECT_TRUE(app->presses.empty());
}

// Three spaces count as a selection. If blank text were taken for no selection, the capture would
// go on to the copy and return "never".
TEST_F(ContextCaptureTest, ASelectionOfSpacesIsSelectedText)
{
    app->focused->text = "a   b";
    app->focused->selection = TextRange{1, 3};
    copies("never");
    EXPECT_EQ(capture(false).text, "   ");
    EXPECT_TRUE(app->presses.empty());
}

TEST_F(ContextCaptureTest, ANonEditablePageFallsBackToTheCopy)
{
    auto& page = *app->focused;
    page.role = platform::AccessibleRole::document;
    page.editable = false;
    // No selection is reported and the page is not editable, so accessibility cannot tell an empty
    // selection from an unreported one, and the copy decides.
    page.selection = std::nullopt;
    copies("from the page");
    CapturedContext context = capture(false);
    EXPECT_EQ(context.text, "from the page");
    ASSERT_TRUE(context.selectionRich);
    EXPECT_EQ(context.selectionRich->html, "<b>from the page</b>");
    EXPECT_EQ(context.isEditable, false);
    EXPECT_FALSE(context.inputAnchor);
    // The copy went through the user's clipboard, whose earlier content has to be back once the
    // capture has finished.
    EXPECT_EQ(lexora::Clipboard::string(), "clip");
}

TEST_F(ContextCaptureTest, PreferCopyTriesTheCopyFirstAndFallsBackToAccessibility)
{
    app->focused->selection = TextRange{6, 5};
    copies("copied");
    EXPECT_EQ(capture(true).text, "copied");

    // The application now answers the copy shortcut with nothing. Presses are cleared so that the
    // count below covers the second capture alone.
    app->copies = std::nullopt;
    app->presses.clear();
    CapturedContext context = capture(true);
    EXPECT_EQ(context.text, "world");
    EXPECT_EQ(app->presses.size(), 1u) << "no second copy";
}

TEST_F(ContextCaptureTest, APasswordFieldIsNeverCopied)
{
    auto& field = *app->focused;
    field.role = platform::AccessibleRole::passwordText;
    field.selection = TextRange{0, 6};
    copies("secret");
    // Both orders are tried because preferring the copy puts the shortcut before the accessibility
    // read, and the password check has to come before either.
    for (bool preferCopy : {false, true}) {
        EXPECT_EQ(capture(preferCopy).text, "") << preferCopy;
        EXPECT_TRUE(app->presses.empty()) << preferCopy;
    }
}

TEST_F(ContextCaptureTest, AClipboardMarkedSecretIsConcealed)
{
    EXPECT_FALSE(lexora::ContextCapture::frontmostOnly().clipboardConcealed);
    // The mark is an extra type beside the text, so concealment is decided by the types present
    // and not by how the text looks.
    pasteboard.write(
        {{{Pasteboard::kTextType, "hunter2"}, {lexora::Clipboard::passwordManagerHint, "secret"}}});
    EXPECT_TRUE(lexora::ContextCapture::frontmostOnly().clipboardConcealed);
}

TEST_F(ContextCaptureTest, AnchorRule)
{
    auto& field = *app->focused;
    field.selection = TextRange{0, 0};
    // Without bounds for the caret, the frame of the field is the one remaining source of an
    // anchor.
    field.rangeBounds.clear();
    struct {
        const char* name;
        bool editable;
        std::optional<platform::AccessibleRole> role;
        base::Rect frame;
        std::optional<base::Rect> expected;
    } cases[] = {
        {"a small field gives its frame", true, platform::AccessibleRole::text, {50, 90, 400, 22},
            base::Rect{50, screenHeight() - 112, 400, 22}},
        {"a large editor gives nothing", true, platform::AccessibleRole::text, {50, 0, 400, 700},
            std::nullopt},
        {"unknown editability gives nothing", false, platform::AccessibleRole::text, {50, 90, 400, 22},
            std::nullopt},
    };
    for (const auto& c : cases) {
        field.editable = c.editable;
        field.role = c.role;
        field.frame = c.frame;
        EXPECT_EQ(lexora::ContextCapture::anchorOnly().inputAnchor, c.expected) << c.name;
    }
}

TEST_F(ContextCaptureTest, AnApplicationThatDoesNotAnswerCostsAtMostTheTimeOutPerRead)
{
    // Five seconds is far beyond the 250 ms time-out, so every read of this element gives up.
    app->focused->answerDelay = 5s;
    copies("copied");
    CapturedContext context = capture(false);
    EXPECT_EQ(context.text, "copied");
    auto& element = *accessibility.lastElement;
    // Four reads of 250 ms allow one second of blocking in total. A further read added to the
    // capture would go over this limit when the application hangs.
    EXPECT_LE(element.blocked, 250ms * 4);
}
