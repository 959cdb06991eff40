// Keeps the window manager of a private display awake. Under load, openbox can leave an event it
// has already read unhandled until another event reaches it: a new window's map request then
// waits, and the window stays unmanaged, for as long as the display is otherwise quiet. A root
// property that changes every 100 ms is such an event. Ends with the display, or with the thread
// that started it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (argc != 2 || ::getppid() != parent)
        return 1;
    Display* display = XOpenDisplay(argv[1]);
    if (!display)
        return 1;
    Atom wake = XInternAtom(display, "_LEXORA_TEST_WAKE", False);
    for (long tick = 0;; ++tick) {
        XChangeProperty(display, DefaultRootWindow(display), wake, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&tick), 1);
        // When the server has gone, Xlib ends the process here.
        XSync(display, False);
        // A beat, not a wait: no test waits on it; it bounds how long openbox sits on an event.
        ::usleep(100'000);
    }
}
