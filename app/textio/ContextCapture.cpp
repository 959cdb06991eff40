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
    if (!accessibilityGranted())
        return context;
    if (auto focused = FocusedText::current(FocusedText::kPanelTimeout))
        context.inputAnchor = inputAnchor(*focused, focused->isEditable());
    return context;
}

std::optional<base::Rect> inputAnchor(const FocusedText& focused, std::optional<bool> isEditable)
{
    if (isEditable != true)
        return std::nullopt;
    if (auto bounds = focused.selectionBounds())
        return bounds;
    if (auto bounds = focused.caretBounds())
        return bounds;
    if (auto frame = focused.frame(); frame && frame->height <= kMaxAnchorFieldHeight)
        return frame;
    return std::nullopt;
}

void capture(bool preferCopy, std::function<void(CapturedContext)> done)
{
    auto context = std::make_shared<CapturedContext>(frontmostOnly());
    if (!context->clipboardConcealed)
        context->clipboardRich = Clipboard::richData();
    if (!accessibilityGranted()) {
        done(std::move(*context));
        return;
    }
    std::optional<FocusedText> focused = FocusedText::current(FocusedText::kPanelTimeout);
    if (focused) {
        context->isEditable = focused->isEditable();
        context->inputAnchor = inputAnchor(*focused, context->isEditable);
    }
    // A password field's selection is never copied, whatever its application answers. (A keyboard
    // grab is no sign here: our own hotkey's grab is active while its key is down.)
    if (focused && focused->isSecure()) {
        done(std::move(*context));
        return;
    }

    // Accessibility's answer; true when it settles the capture.
    auto readSelection = [focused, context]() -> bool {
        if (!focused)
            return false;
        auto selected = focused->selectedText();
        if (!selected)
            return false;
        auto range = focused->selectedRange();
        if (!selected->empty()) {
            context->text = *selected;
            if (range)
                if (auto attributed = focused->attributedSelection())
                    context->selectionRich = RichData{std::nullopt, std::nullopt, std::move(*attributed)};
            return true;
        }
        // Only a caret in a text field: nothing to copy.
        return context->isEditable == true && range && range->length == 0;
    };

    auto finish = [context, done = std::move(done)]() { done(std::move(*context)); };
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
