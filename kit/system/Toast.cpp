/*
 * Shows one short message at a time in a floating panel near the bottom of the screen, fades it
 * in, holds it for a time that depends on the detail text, and fades it out. A single static
 * pointer owns the toast on screen, and showing another destroys it at once. Each toast moves from
 * `show` through `startFadeOut` to `finish` by main loop timers, and the last step deletes the
 * object.
 */
#include "kit/system/Toast.h"

#include "kit/system/FloatingPanel.h"
#include "kit/system/ScreenChoice.h"
#include "kit/system/ToastView.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <array>

namespace orvane {
namespace {

// Matched anywhere in the symbol name, so "slash.circle" and "xmark.circle.fill" both count as
// warnings.
constexpr std::array<std::string_view, 4> kWarningFragments{"exclamation", "slash", "hand.raised", "xmark"};

void dropCurrentToast();

std::unique_ptr<Toast>& currentToast()
{
    static std::unique_ptr<Toast> toast;
    // Its window must go before the application object does, not with the statics after it.
    static bool cleanupAdded = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(dropCurrentToast);
        return true;
    }();
    (void)cleanupAdded;
    return toast;
}

void dropCurrentToast() { currentToast().reset(); }

// Counts characters as a reader sees them, not bytes: a letter followed by a combining accent is
// one. An empty text gives 0.
int graphemeCount(const std::string& text)
{
    QString string = QString::fromStdString(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

// Only the detail lengthens the time; the title does not count. Without a detail the result is the
// base time, and a long one stops at the maximum.
std::chrono::milliseconds Toast::displayTime(const std::optional<std::string>& detail)
{
    auto time = kBaseTime + kTimePerCharacter * (detail ? graphemeCount(*detail) : 0);
    return std::min(time, std::chrono::milliseconds(kMaxTime));
}

std::string Toast::announcement(const std::string& title, const std::optional<std::string>& detail)
{
    return detail ? title + ". " + *detail : title;
}

bool Toast::isWarningSymbol(std::string_view symbol)
{
    for (std::string_view fragment : kWarningFragments)
        if (symbol.find(fragment) != std::string_view::npos)
            return true;
    return false;
}

Toast* Toast::current() { return currentToast().get(); }

Toast::~Toast()
{
    if (panel_)
        panel_->orderOut();
}

void Toast::show(const std::string& title, const std::optional<std::string>& detail,
    const std::string& symbol, WindowSharingType sharingType)
{
    // The toast on screen goes at once, without fading; its pending timer goes with it.
    currentToast().reset();

    std::optional<QString> detailText;
    if (detail)
        detailText = QString::fromStdString(*detail);
    QWidget* view = ToastView::make(QString::fromStdString(title), detailText, symbol);
    QSize size = view->size();

    std::unique_ptr<Toast> toast(new Toast);
    toast->panel_
        = std::make_unique<FloatingPanel>(base::Rect{0, 0, double(size.width()), double(size.height())},
            kLevel, /*focusable*/ false, /*clickable*/ false,
            /*shadow*/ true, /*transient*/ false, /*movable*/ false,
            /*resizable*/ false);
    FloatingPanel& panel = *toast->panel_;
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the panel the parent of the view, so the view is deleted with the panel.
    layout->addWidget(view);
    panel.setProperty("sharingType", int(sharingType));

    base::Rect visible;
    if (auto screen = screenUnderMouse())
        visible = screen->visibleFrame;
    // Coordinates grow upwards, so adding to `minY` lifts the toast from the bottom edge. On a
    // visible frame from 0 to 1920, a 300-wide toast starts at 960 - 150 = 810.
    panel.setFrame({visible.midX() - size.width() / 2.0, visible.minY() + kBottomOffset, double(size.width()),
        double(size.height())});

    // Set before the panel is brought up, or it would flash at full opacity before the fade.
    panel.setWindowOpacity(0);
    panel.orderFrontRegardless();

    toast->announcement_ = announcement(title, detail);
    panel.setAccessibleName(QString::fromStdString(toast->announcement_));
    // Sent after the accessible name is set, so that a screen reader finds the text when the alert
    // arrives.
    QAccessibleEvent alert(&panel, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);

    // Owned by the panel, so the animation never outlives the window it changes.
    toast->animation_ = new QPropertyAnimation(&panel, "windowOpacity", &panel);
    toast->animation_->setDuration(int(kFadeIn.count()));
    toast->animation_->setStartValue(0.0);
    toast->animation_->setEndValue(1.0);
    toast->animation_->start();

    Toast* shown = toast.get();
    toast->timer_ = base::mainLoop().postAfter(displayTime(detail), [shown] { shown->startFadeOut(); });
    // The toast becomes current only now; `startFadeOut` does nothing for a toast that is not
    // current.
    currentToast() = std::move(toast);
}

void Toast::startFadeOut()
{
    if (current() != this)
        return;
    phase_ = Phase::fadingOut;
    animation_->stop();
    animation_->setDuration(int(kFadeOut.count()));
    // Starts from the present opacity, so a fade-in that is still running turns around without a
    // jump.
    animation_->setStartValue(panel_->windowOpacity());
    animation_->setEndValue(0.0);
    animation_->start();
    // The end of the fade is timed on the main loop, so that it follows the loop's clock.
    timer_ = base::mainLoop().postAfter(kFadeOut, [this] { finish(); });
}

// Nothing may use a member after the reset below, because it deletes this object.
void Toast::finish()
{
    phase_ = Phase::gone;
    panel_->orderOut();
    if (current() == this)
        currentToast().reset(); // destroys this
}

} // namespace orvane
