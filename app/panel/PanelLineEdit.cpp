#include "app/panel/PanelLineEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <functional>
#include <utility>

namespace lexora {
namespace {

// The keys after which Qt would copy a selection to the primary selection, done here through
// the edit's own operations, which never touch it.
const std::pair<QKeySequence::StandardKey, std::function<void(QLineEdit&)>> kSelectingKeys[] = {
    {QKeySequence::SelectAll, [](QLineEdit& edit) { edit.selectAll(); }},
    {QKeySequence::SelectNextChar, [](QLineEdit& edit) { edit.cursorForward(true); }},
    {QKeySequence::SelectPreviousChar, [](QLineEdit& edit) { edit.cursorBackward(true); }},
    {QKeySequence::SelectNextWord, [](QLineEdit& edit) { edit.cursorWordForward(true); }},
    {QKeySequence::SelectPreviousWord, [](QLineEdit& edit) { edit.cursorWordBackward(true); }},
    {QKeySequence::SelectStartOfLine, [](QLineEdit& edit) { edit.home(true); }},
    {QKeySequence::SelectStartOfBlock, [](QLineEdit& edit) { edit.home(true); }},
    {QKeySequence::SelectStartOfDocument, [](QLineEdit& edit) { edit.home(true); }},
    {QKeySequence::SelectEndOfLine, [](QLineEdit& edit) { edit.end(true); }},
    {QKeySequence::SelectEndOfBlock, [](QLineEdit& edit) { edit.end(true); }},
    {QKeySequence::SelectEndOfDocument, [](QLineEdit& edit) { edit.end(true); }},
    {QKeySequence::Copy, [](QLineEdit& edit) { edit.copy(); }},
    {QKeySequence::Cut, [](QLineEdit& edit) { edit.cut(); }},
};

} // namespace

PanelLineEdit::PanelLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

void PanelLineEdit::keyPressEvent(QKeyEvent* event)
{
    for (const auto& [key, run] : kSelectingKeys)
        if (event->matches(key)) {
            run(*this);
            event->accept();
            return;
        }
    QLineEdit::keyPressEvent(event);
}

void PanelLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt's handling of a left release only copies the selection made with the mouse.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace lexora
