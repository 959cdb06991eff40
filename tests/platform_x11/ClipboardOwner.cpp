// A clipboard owner for the tests, in plain Xlib so that its transfers are exactly what a test
// asks for. "own <bytes> <mode>" takes the CLIPBOARD with that much text and answers "owned".
// Text larger than one chunk goes out incrementally (INCR). Modes: "serve" sends it all; "stall"
// never sends the second chunk; "die" exits instead; "vanish" sets the second chunk's property
// and deletes it before anybody can read it, then stalls; "trickle" sends a chunk every 0.4 s;
// "crowd" offers 200,000 targets; "endless" sends chunks for as long as they are asked for and
// never the last one; "secret" offers a password manager's mark too and tells of every target
// asked for ("asked <target>"), and "told" only tells of them; "handover" gives the clipboard to a
// window of its own when asked for the text, then answers; "integer" offers UTF8_STRING alone and
// answers it with the numbers 1, 2 and 3 as an INTEGER property of 32-bit items; "refuse" offers
// text/html too and refuses to hand it over. "own <bytes> <mode> <ms>" answers each request that
// much later, each on its own time; "own <bytes> <mode> <ms> <time>" takes the clipboard at that
// server time (0: the server's time now), as a program copying on a late event does. It tells of
// every transfer it finished ("sent <bytes>") and of every X error it got ("error <code>").
// "starve <pid> <ms>" stops that process for so long at each answer, from before it is sent
// ("starved <target>" after); "starve <pid> <ms> early" stops it as each request comes, and
// answers once it runs again ("starved"). "focus" shows its window and gives it the keyboard focus,
// as the program in front has it ("focused"); the focus goes back to the pointer when it exits.
// "ping" answers "pong" once every request that came before it is told of.
#include "tests/platform_x11/ClipboardOwnerText.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What xclip and GTK send at a time.
constexpr size_t kChunkBytes = 256 * 1024;

struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    size_t sent = 0;
};

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int onError(Display*, XErrorEvent* event)
{
    say("error " + std::to_string(event->error_code));
    return 0;
}

class Owner {
public:
    explicit Owner(Display* display)
        : display_(display)
        , window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0))
        , clipboard_(XInternAtom(display, "CLIPBOARD", False))
        , targets_(XInternAtom(display, "TARGETS", False))
        , incr_(XInternAtom(display, "INCR", False))
        , utf8_(XInternAtom(display, "UTF8_STRING", False))
        , plain_(XInternAtom(display, "text/plain;charset=utf-8", False))
        , hint_(XInternAtom(display, "x-kde-passwordManagerHint", False))
    {
    }

    void own(size_t bytes, std::string mode, int delayMs, Time time)
    {
        text_ = test::clipboardOwnerText(bytes);
        mode_ = std::move(mode);
        delay_ = std::chrono::milliseconds(delayMs);
        XSetSelectionOwner(display_, clipboard_, window_, time);
        if (XGetSelectionOwner(display_, clipboard_) == window_)
            say("owned");
    }

    void focus()
    {
        XSelectInput(display_, window_, StructureNotifyMask);
        XMapWindow(display_, window_);
        XEvent mapped;
        XWindowEvent(display_, window_, StructureNotifyMask, &mapped);
        while (mapped.type != MapNotify)
            XWindowEvent(display_, window_, StructureNotifyMask, &mapped);
        XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
        say("focused");
    }

    void starve(pid_t reader, int ms, bool early)
    {
        starved_ = reader;
        starveFor_ = std::chrono::milliseconds(ms);
        starveEarly_ = early;
        say("starving");
    }

    void handle(const XEvent& event)
    {
        // Stopped as its request comes, the reader runs again before the answer is sent.
        if (event.type == SelectionRequest && starved_ > 0 && starveEarly_) {
            ::kill(starved_, SIGSTOP);
            endStarving("starved");
        }
        if (event.type == SelectionRequest && delay_.count() > 0)
            due_.push_back({std::chrono::steady_clock::now() + delay_, event.xselectionrequest});
        else if (event.type == SelectionRequest)
            answer(event.xselectionrequest);
        else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
            sendNext(event.xproperty.window, event.xproperty.atom);
    }

    // Answers the requests that are due; how long until the next one is, -1 without one.
    int answerDue()
    {
        auto now = std::chrono::steady_clock::now();
        for (auto it = due_.begin(); it != due_.end();) {
            if (it->first <= now) {
                answer(it->second);
                it = due_.erase(it);
            } else {
                ++it;
            }
        }
        int wait = -1;
        for (const auto& [at, request] : due_) {
            auto ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count()) + 1;
            wait = wait < 0 ? ms : std::min(wait, ms);
        }
        return wait;
    }

private:
    // Lets the stopped reader run again after the stall, and says `done`. The stall is the case
    // itself, not a wait: longer than the reader's whole limit, however busy the machine.
    void endStarving(const std::string& done)
    {
        std::this_thread::sleep_for(starveFor_);
        ::kill(starved_, SIGCONT);
        say(done);
    }

    void answer(const XSelectionRequestEvent& request)
    {
        Starving starving(*this, request.target);
        if (mode_ == "secret" || mode_ == "told") {
            char* name = XGetAtomName(display_, request.target);
            say(std::string("asked ") + (name ? name : ""));
            if (name)
                XFree(name);
        }
        if (mode_ == "handover" && request.target == utf8_) {
            Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
            XSetSelectionOwner(display_, clipboard_, other, CurrentTime);
            XSync(display_, False);
        }
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        Atom property = request.property == None ? request.target : request.property;
        if (request.target == targets_) {
            std::vector<Atom> list = {targets_, utf8_, plain_};
            if (mode_ == "integer")
                list = {targets_, utf8_};
            if (mode_ == "refuse")
                list.push_back(XInternAtom(display_, "text/html", False));
            if (mode_ == "secret")
                list.push_back(hint_);
            if (mode_ == "crowd")
                list.resize(200'000, plain_);
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(list.data()), int(list.size()));
            reply.property = property;
        } else if (request.target == hint_ && mode_ == "secret") {
            XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>("secret"), 6);
            reply.property = property;
        } else if (request.target == utf8_ && mode_ == "integer") {
            long numbers[] = {1, 2, 3};
            XChangeProperty(display_, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                reinterpret_cast<unsigned char*>(numbers), 3);
            reply.property = property;
        } else if (request.target == utf8_ || request.target == plain_) {
            if (text_.size() <= kChunkBytes) {
                XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
            } else {
                // Each deletion of the property by the requestor asks for the next chunk.
                XSelectInput(display_, request.requestor, PropertyChangeMask);
                long size = long(text_.size());
                XChangeProperty(display_, request.requestor, property, incr_, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
                transfers_.push_back({request.requestor, property, request.target});
            }
            reply.property = property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    void sendNext(Window requestor, Atom property)
    {
        auto it = std::find_if(transfers_.begin(), transfers_.end(),
            [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
        if (it == transfers_.end())
            return;
        if (it->sent > 0 && mode_ == "stall")
            return;
        if (it->sent > 0 && mode_ == "die")
            ::_exit(0);
        std::optional<Starving> starving;
        if (it->sent == 0)
            starving.emplace(*this, it->type);
        size_t size = std::min(kChunkBytes, text_.size() - it->sent);
        // Round and round the text, never to the end.
        if (mode_ == "endless")
            size = std::min(kChunkBytes, text_.size() - it->sent % text_.size());
        if (it->sent > 0 && mode_ == "vanish") {
            // Grabbed, so that the requestor sees the new value announced and finds no property.
            XGrabServer(display_);
            XChangeProperty(display_, requestor, property, it->type, 8, PropModeReplace,
                reinterpret_cast<const unsigned char*>(text_.data() + it->sent), int(size));
            XDeleteProperty(display_, requestor, property);
            XUngrabServer(display_);
            XFlush(display_);
            transfers_.erase(it);
            return;
        }
        // A slow owner's own pace, not a wait for anything: its transfer outlasts any read's
        // time-out, the more so on a busy machine.
        if (mode_ == "trickle")
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        XChangeProperty(display_, requestor, property, it->type, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(text_.data() + it->sent % std::max<size_t>(text_.size(), 1)),
            int(size));
        XFlush(display_);
        it->sent += size;
        if (size == 0) {
            say("sent " + std::to_string(it->sent));
            transfers_.erase(it);
        }
    }

    // The starved reader stopped from before an answer is sent until well after it got there.
    class Starving {
    public:
        Starving(Owner& owner, Atom target)
            : owner_(owner)
            , target_(target)
        {
            if (starves())
                ::kill(owner_.starved_, SIGSTOP);
        }
        ~Starving()
        {
            if (!starves())
                return;
            XSync(owner_.display_, False);
            char* name = XGetAtomName(owner_.display_, target_);
            owner_.endStarving(std::string("starved ") + (name ? name : ""));
            if (name)
                XFree(name);
        }
        Starving(const Starving&) = delete;
        Starving& operator=(const Starving&) = delete;

    private:
        bool starves() const { return owner_.starved_ > 0 && !owner_.starveEarly_; }

        Owner& owner_;
        Atom target_;
    };

    Display* display_;
    Window window_;
    Atom clipboard_, targets_, incr_, utf8_, plain_, hint_;
    std::string text_;
    std::string mode_;
    std::chrono::milliseconds delay_{0};
    std::vector<std::pair<std::chrono::steady_clock::time_point, XSelectionRequestEvent>> due_;
    std::vector<Transfer> transfers_;
    pid_t starved_ = 0;
    std::chrono::milliseconds starveFor_{0};
    bool starveEarly_ = false;
};

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSetErrorHandler(onError);
    Owner owner(display);
    std::string input;
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            owner.handle(event);
        }
        int wait = owner.answerDue();
        if (XPending(display) > 0)
            continue;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
        ::poll(fds, 2, wait);
        if (!(fds[0].revents & (POLLIN | POLLHUP)))
            continue;
        char chunk[256];
        ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0)
            return 0;
        input.append(chunk, size_t(got));
        for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
            std::istringstream words(input.substr(0, end));
            std::string verb;
            words >> verb;
            if (verb == "own") {
                std::string mode;
                size_t bytes = 0;
                int delayMs = 0;
                unsigned long time = CurrentTime;
                words >> bytes >> mode >> delayMs >> time;
                owner.own(bytes, mode, delayMs, time);
            } else if (verb == "ping") {
                say("pong");
            } else if (verb == "focus") {
                owner.focus();
            } else if (verb == "starve") {
                pid_t reader = 0;
                int ms = 0;
                std::string when;
                words >> reader >> ms >> when;
                owner.starve(reader, ms, when == "early");
            }
        }
    }
}
