/*
 * Owns the platform services behind the text features and registers them for the whole program.
 * The pasteboard is installed everywhere, the active window, accessibility and keyboard switch
 * filter only under X11.
 */
#include "app/textio/TextBackends.h"

#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/events/InputEventSource.h"
#include "platform/events/TypingTimes.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/qt/X11KeyboardSwitchFilter.h"
#include "platform/windows/X11ActiveWindow.h"

#include <QGuiApplication>

namespace lexora {

TextBackends::TextBackends()
    : pasteboard_(std::make_unique<platform::QtPasteboard>())
{
    platform::installPasteboard(pasteboard_.get());
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return;
    activeWindow_ = std::make_unique<platform::X11ActiveWindow>();
    platform::installActiveWindow(activeWindow_.get());
    // Accessibility is given a reference to the active window, so the window must be created
    // first.
    accessibility_ = std::make_unique<platform::AtspiAccessibility>(*activeWindow_);
    platform::installAccessibility(accessibility_.get());
    keyboardSwitch_ = platform::X11KeyboardSwitchFilter::install();
}

void TextBackends::watchTyping(platform::InputEventSource* events)
{
    // Without X11 there is no active window, and typing is not watched.
    if (!events || !activeWindow_)
        return;
    typing_ = std::make_unique<platform::TypingTimes>(*events, *activeWindow_);
    pasteboard_->judgeSelectionsBy(typing_.get());
}

TextBackends::~TextBackends()
{
    // This body runs before the members are destroyed, so the registered pointers are replaced
    // while their objects still exist.
    platform::installAccessibility(nullptr);
    platform::installActiveWindow(nullptr);
    platform::installPasteboard(nullptr);
}

} // namespace lexora
