#pragma once

#include "kit/system/FloatingPanel.h"

#include <QAbstractNativeEventFilter>

#include <functional>

class QWidget;

namespace lexora {

// The action panel's window: a card of 520 x 460 drawn by the views inside a window 50 larger on
// every side, whose transparent band holds the card's shadow and counts as outside the card.
class ActionPanel final : public orvane::FloatingPanel, private QAbstractNativeEventFilter {
public:
    // The pop-up menu level.
    static constexpr int kLevel = 101;

    ActionPanel();
    ~ActionPanel() override;

    // A mouse-down outside the card; the press is swallowed.
    std::function<void()> onClickOutside = [] {};
    // The window stopped being the active one while shown (another application took the focus).
    std::function<void()> onDeactivate = [] {};

    // The views; they fill the whole window and draw the card centred in it.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Without a compositor a translucent band paints black on X11: then the window is clipped to
    // its card and the views should leave out the shadow. The window is translucent only with a
    // compositor: an opaque one shows the same pixels without, and the window manager maps it
    // sooner. Only while hidden.
    void setCompositing(bool compositing);
    bool isMaskedToCard() const { return maskedToCard_; }

    bool isKeyWindow() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

    QWidget* content_ = nullptr;
    bool maskedToCard_ = false;
    // On X11 the server's focus events, not Qt's, tell when the window stops being active.
    bool serverFocus_ = false;
    // The keyboard came to the window since the server last mapped it: only then is its leaving
    // a deactivation, not a late one of the opening before.
    bool focusedSinceMapped_ = false;
};

} // namespace lexora
