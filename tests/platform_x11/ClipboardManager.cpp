// A desktop's clipboard manager, as small as the freedesktop convention allows: it owns
// CLIPBOARD_MANAGER; when the clipboard's owner asks it to SAVE_TARGETS, it reads the clipboard with
// the program's own reader, answers, and from then on owns the clipboard with the text it saved.
// Prints "ready", then "saved <bytes>" once it holds the clipboard.
#include "platform/pasteboard/X11SelectionReader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace {

// Flushed on each line because stdout is buffered when it goes to a pipe: a parent waiting for
// "ready" would otherwise wait on.
void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Ends a request with a SelectionNotify that echoes its fields. The data must already be in
// `property`, since the requestor reads it on this event; None there means refusal.
void answer(Display* display, const XSelectionRequestEvent& request, Atom property)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = property;
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    Atom save = XInternAtom(display, "SAVE_TARGETS", False);
    Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    Atom targets = XInternAtom(display, "TARGETS", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    // XSetSelectionOwner returns no useful status, so the owner is asked for. The round trip also
    // means the server has handled the claim before "ready" goes out.
    if (XGetSelectionOwner(display, manager) != window)
        return 1;
    say("ready");
    std::string text;
    while (true) {
        XEvent event;
        XNextEvent(display, &event);
        // SelectionClear is dropped here too: losing the clipboard leaves `text` as it was.
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        // Older clients may name no property; the convention is then to use the target atom as its
        // name.
        Atom property = request.property == None ? request.target : request.property;
        if (request.selection == manager && request.target == save) {
            // Read before the clipboard is claimed below, while the asking program still owns it
            // and can serve the text. No events are handled here meanwhile.
            platform::PasteboardSnapshot saved = platform::X11SelectionReader().read({10s, size_t(64) << 20});
            if (!saved.complete() || saved.items.empty()) {
                // A failed or empty read leaves `text` and the clipboard's ownership unchanged.
                answer(display, request, None);
                continue;
            }
            text = saved.items[0][platform::Pasteboard::kTextType];
            answer(display, request, property);
            XSetSelectionOwner(display, clipboard, window, CurrentTime);
            say("saved " + std::to_string(text.size()));
        } else if (request.selection == clipboard && request.target == targets) {
            // Xlib takes format 32 data as an array of longs, which Atom matches; the count of 2
            // is in items, not bytes.
            Atom list[] = {targets, utf8};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(list), 2);
            answer(display, request, property);
        } else if (request.selection == clipboard && request.target == utf8) {
            XChangeProperty(display, request.requestor, property, utf8, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
            answer(display, request, property);
        } else {
            // Refused outright, so the requestor need not wait for a time-out.
            answer(display, request, None);
        }
    }
}
