#include "app/textio/ContextCapture.h"

#include "app/textio/Clipboard.h"
#include "app/textio/FocusedText.h"
#include "kit/system/SystemPermission.h"
#include "platform/windows/ActiveWindow.h"

#include <memory>

namespace lexora::ContextCapture {
namespace {

bool accessibilityGranted() { return orvane::SystemPermission::accessibility.isGranted(); }

void takeCopied(CapturedContext& context, Clipboard::Copied copied)
{
    context.text = std::move(copied.text);
    context.selectionRich = std::move(copied.rich);
}

} // namespace

CapturedContext frontmostOnly()
{
    CapturedContext context;
    // A password manager's secret is no context: it is not even read, so no row can show or send it.
    context.clipboardConcealed = Clipboard::isConcealed();
    if (!context.clipboardConcealed)
        context.clipboard = Clipboard::string().value_or("");
    if (auto front = platform::activeWindow().frontApplication()) {
        context.appName = front->name;
        context.bundleID = front->id;
    }
    return context;
}

CapturedContext anchorOnly()
{
    CapturedContext context = frontmostOnly();
    if (auto focused = FocusedText::currentWithSelection(FocusedText::kPanelTimeout))
        context.inputAnchor = inputAnchor(*focused, focused->isEditable());
    return context;
}

namespace {

std::optional<base::Rect> anchorAt(
    const FocusedText& focused, std::optional<bool> isEditable, std::optional<platform::TextRange> range)
{
    if (isEditable != true)
        return std::nullopt;
    if (auto bounds = focused.selectionBounds(range))
        return bounds;
    if (auto bounds = focused.caretBounds(range))
        return bounds;
    if (auto frame = focused.frame(); frame && frame->height <= kMaxAnchorFieldHeight)
        return frame;
    return std::nullopt;
}

} // namespace

std::optional<base::Rect> inputAnchor(const FocusedText& focused, std::optional<bool> isEditable)
{
    return anchorAt(focused, isEditable, isEditable == true ? focused.selectedRange() : std::nullopt);
}

void capture(bool preferCopy, std::function<void(CapturedContext)> done)
{
    captureFirst(preferCopy, accessibilityGranted(),
        [done = std::move(done)](CapturedContext context, CaptureRest rest) {
            if (rest)
                rest(context);
            done(std::move(context));
        });
}

void captureFirst(bool preferCopy, bool granted, std::function<void(CapturedContext, CaptureRest)> done)
{
    auto context = std::make_shared<CapturedContext>(frontmostOnly());
    if (!context->clipboardConcealed)
        context->clipboardRich = Clipboard::richData();
    if (!granted) {
        done(std::move(*context), nullptr);
        return;
    }
    std::optional<FocusedText> focused = FocusedText::currentWithSelection(FocusedText::kPanelTimeout);
    // Read once: the anchor and the selection both start from it.
    std::optional<platform::TextRange> range;
    // A field's selection is read with its extents, in one request, unless a copy is to take it.
    std::optional<std::string> selected;
    if (focused) {
        context->isEditable = focused->isEditable();
        range = focused->selectedRange();
        std::optional<base::Rect> bounds;
        if (!preferCopy && context->isEditable == true && range && range->length > 0) {
            FocusedText::Selection selection = focused->selection(*range);
            bounds = selection.bounds;
            selected = std::move(selection.text);
        }
        context->inputAnchor = bounds ? bounds : anchorAt(*focused, context->isEditable, range);
    }
    // A password field's selection is never copied, whatever its application answers. (A keyboard
    // grab is no sign here: our own hotkey's grab is active while its key is down.)
    if (focused && focused->isSecure()) {
        done(std::move(*context), nullptr);
        return;
    }

    // The formatting of a selection read through accessibility waits for the panel: it needs no
    // focus, and a toolkit answers it run by run.
    auto rest = std::make_shared<CaptureRest>();
    // Accessibility's answer; true when it settles the capture.
    auto readSelection = [focused, context, range, rest, selected]() -> bool {
        if (!focused)
            return false;
        auto text = selected ? selected : focused->selectedText(range);
        if (!text)
            return false;
        if (!text->empty()) {
            context->text = *text;
            *rest = [focused = *focused, range](CapturedContext& captured) {
                if (auto attributed = focused.attributedSelection(range))
                    captured.selectionRich = RichData{std::nullopt, std::nullopt, std::move(*attributed)};
            };
            return true;
        }
        // Only a caret in a text field: nothing to copy.
        return context->isEditable == true && range->length == 0;
    };

    auto finish = [context, rest, done = std::move(done)]() { done(std::move(*context), std::move(*rest)); };
    if (preferCopy) {
        Clipboard::copySelection(Clipboard::kCopyTimeout,
            [context, readSelection, finish](std::optional<Clipboard::Copied> copied) {
                if (copied)
                    takeCopied(*context, std::move(*copied));
                else
                    readSelection();
                finish();
            });
        return;
    }
    if (readSelection()) {
        finish();
        return;
    }
    Clipboard::copySelection(
        Clipboard::kCopyTimeout, [context, finish](std::optional<Clipboard::Copied> copied) {
            if (copied)
                takeCopied(*context, std::move(*copied));
            finish();
        });
}

} // namespace lexora::ContextCapture
