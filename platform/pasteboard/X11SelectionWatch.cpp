/*
 * Tracks which window owns one X selection, on a connection of its own. The constructor subscribes
 * to XFixes owner events; takeChanges() folds those queued into owner_, and current() first syncs
 * with the server, then returns the result. Without XFixes, fixesEvent_ is -1 and current() asks
 * the server for the owner window instead.
 */
#include "platform/pasteboard/X11SelectionWatch.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace platform {

X11SelectionWatch::X11SelectionWatch(const std::string& displayName, const std::string& selection)
    : display_(openX11Display(displayName))
{
    if (!display_)
        return;
    X11Errors::adopt(display_);
    selection_ = XInternAtom(display_, selection.c_str(), False);
    int error = 0;
    if (XFixesQueryExtension(display_, &fixesEvent_, &error))
        XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), selection_,
            XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                | XFixesSelectionClientCloseNotifyMask);
    else
        fixesEvent_ = -1;
    // Asked after subscribing, so a take in between still arrives as an event.
    owner_.window = XGetSelectionOwner(display_, selection_);
}

X11SelectionWatch::~X11SelectionWatch()
{
    if (!display_)
        return;
    X11Errors::release(display_);
    XCloseDisplay(display_);
}

X11SelectionWatch::Owner X11SelectionWatch::current()
{
    if (!display_ || X11Errors::isBroken(display_))
        return {};
    // After this round trip, owner events the server sent before its reply are queued; False keeps
    // them there for takeChanges().
    XSync(display_, False);
    takeChanges();
    // Without XFixes the window is all there is to tell owners apart.
    if (fixesEvent_ < 0)
        owner_ = {XGetSelectionOwner(display_, selection_), 0};
    return owner_;
}

bool X11SelectionWatch::watching() const { return display_ && !X11Errors::isBroken(display_); }

int X11SelectionWatch::fd() const { return display_ ? ConnectionNumber(display_) : -1; }

void X11SelectionWatch::takeChanges()
{
    if (!display_ || X11Errors::isBroken(display_))
        return;
    // Reads what has arrived without waiting; XNextEvent alone would block on an empty queue.
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (fixesEvent_ < 0 || event.type != fixesEvent_ + XFixesSelectionNotify)
            continue;
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        // The server takes a take at the very time of ours; our Qt, which took the selection then,
        // never tells of it.
        bool tie = ours_ && owner_.window != 0 && ours_(owner_.window) && notify.owner != 0
            && !ours_(notify.owner) && notify.selection_timestamp <= owner_.time;
        // With our window owning since 5000, another program's take stamped 5000 counts; one
        // stamped 5001 does not.
        if (tie)
            ++tiedTakes_;
        // Replaced only after the tie test, which compares against the previous owner.
        owner_ = {notify.owner, notify.selection_timestamp};
    }
}

} // namespace platform
