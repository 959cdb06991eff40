/*
 * Gives a window two closing keys, a shortcut for Ctrl+W and an event filter for Escape; both end
 * in QWidget::close, so the window can still refuse.
 */
#include "kit/system/CloseKeys.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace orvane {

CloseKeys::CloseKeys(QWidget* window)
    : QObject(window)
    , window_(window)
{
}

void CloseKeys::install(QWidget* window)
{
    // The window is the QObject parent and deletes the filter with itself.
    auto* keys = new CloseKeys(window);
    window->installEventFilter(keys);
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    closeKey->setContext(Qt::WindowShortcut);
    QObject::connect(closeKey, &QShortcut::activated, window, &QWidget::close);
}

bool CloseKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses reach the window itself only after every control on the way ignored them.
    if (watched == window_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape with a modifier held, such as Shift+Escape, is passed on.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            window_->close();
            // Returning true keeps the window's own key handler from seeing the same Escape.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvane
