#pragma once

#include <QObject>

class QWidget;

namespace orvane {

// Escape and Ctrl+W close an ordinary window as its close button does, so that a window holding
// unsaved changes asks its own question first. Escape reaches the window only when no control
// used it (an open menu, a field's own undo, a hotkey being recorded); Ctrl+W is the window's
// shortcut in every keyboard layout. Main thread.
class CloseKeys final : public QObject {
public:
    // Owned by `window`.
    static void install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CloseKeys(QWidget* window);

    QWidget* window_;
};

} // namespace orvane
