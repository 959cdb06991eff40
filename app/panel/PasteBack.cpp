/*
 * Remembers which window was active before the panel and delivers text to it by polling the focus.
 * Each paste is a list entry with its own text, target window, deadline and timer, so several can
 * wait at once.
 */
#include "app/panel/PasteBack.h"

#include "app/textio/Clipboard.h"
#include "base/MainLoop.h"
#include "kit/diagnostics/Log.h"

namespace lexora {

PasteBack::PasteBack(platform::WindowFocus& focus)
    : focus_(focus)
{
}

PasteBack::~PasteBack() = default;

void PasteBack::recordPrevious(std::optional<platform::WindowFocus::WindowID> own)
{
    std::optional<platform::WindowFocus::WindowID> active = focus_.activeWindow();
    if (own && active == own)
        return;
    previous_ = active;
}

void PasteBack::refocus()
{
    if (previous_ && focus_.activeWindow() != previous_)
        focus_.activate(*previous_);
}

void PasteBack::paste(const std::string& text, const std::optional<std::string>& html)
{
    // The target is copied now, so a later `recordPrevious` does not redirect this paste. List
    // iterators stay valid while other entries come and go, which lets the timer callbacks hold
    // one.
    auto pending = pending_.insert(pending_.end(), Pending{text, html, previous_, {}, false, nullptr});
    pending->timer = base::mainLoop().postAfter(kPasteDelay, [this, pending] {
        pending->deadline = base::mainLoop().now() + kRefocusTimeout;
        step(pending);
    });
}

void PasteBack::step(Iterator pending)
{
    // With no noted window there is nothing to wait for, and the text goes to whatever is active.
    bool back = !pending->window || focus_.activeWindow() == pending->window;
    if (back) {
        Clipboard::paste(pending->text, pending->html);
        pending_.erase(pending);
        return;
    }
    if (!pending->asked) {
        pending->asked = true;
        // A refused request ends the wait in this same pass.
        if (!focus_.activate(*pending->window))
            pending->deadline = base::mainLoop().now();
    }
    if (base::mainLoop().now() >= pending->deadline) {
        orvane::Log::warn(
            "Панель: окно не вернуло себе фокус, вставка пропущена, текст оставлен в буфере обмена");
        Clipboard::copy(pending->text, pending->html);
        pending_.erase(pending);
        return;
    }
    pending->timer = base::mainLoop().postAfter(kRefocusPoll, [this, pending] { step(pending); });
}

} // namespace lexora
