// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include "tests/support/Requirement.h"
#include <gtest/gtest.h>

#include "platform/events/ExpectedEventQueue.h"
#include "platform/keys/KeyCodes.h"
#include "platform/keys/KeyModifiers.h"
#include "platform/keys/X11KeySender.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

using namespace platform;

namespace {

uint32_t x(int64_t position) { return *KeyCodes::xKeycode(position); }

using Connection = std::unique_ptr<Display, int (*)(Display*)>;

Connection connect(const std::string& name) { return {XOpenDisplay(name.c_str()), XCloseDisplay}; }

// Waits for the next event of `display`, 30 s at most.
std::optional<XEvent> nextEvent(Display* display)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (XPending(display) == 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(left.count()));
    }
    XEvent event;
    XNextEvent(display, &event);
    return event;
}

// A focused window that records the modifier state of each key pressed in it.
class FocusedWindow {
public:
    explicit FocusedWindow(const std::string& name)
        : display_(connect(name))
    {
        Display* d = display_.get();
        window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(d, window_, KeyPressMask | StructureNotifyMask);
        XMapWindow(d, window_);
        while (auto event = nextEvent(d))
            if (event->type == MapNotify)
                break;
        XSetInputFocus(d, window_, RevertToParent, CurrentTime);
        XSync(d, False);
    }

    // The state of the next press of `keycode`; none when it never comes.
    std::optional<unsigned> stateOfPress(uint32_t keycode)
    {
        while (auto event = nextEvent(display_.get()))
            if (event->type == KeyPress && event->xkey.keycode == keycode)
                return event->xkey.state;
        return std::nullopt;
    }

    int fd() const { return ConnectionNumber(display_.get()); }

private:
    Connection display_;
    Window window_ = 0;
};

// This process's sockets.
std::set<int> sockets()
{
    std::set<int> found;
    DIR* dir = opendir("/proc/self/fd");
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
        int fd = std::atoi(entry->d_name);
        struct stat info{};
        if (entry->d_name[0] != '.' && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode))
            found.insert(fd);
    }
    if (dir)
        closedir(dir);
    return found;
}

// Bytes the server has sent to `fds` that nobody has read.
size_t unreadBytes(const std::set<int>& fds)
{
    size_t total = 0;
    for (int fd : fds) {
        int pending = 0;
        if (ioctl(fd, FIONREAD, &pending) == 0)
            total += size_t(pending);
    }
    return total;
}

class X11KeySenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(server.display(), "Xvfb is not available");
        const std::set<int> before = sockets();
        sender = X11KeySender::open(server.name(), expected);
        ASSERT_TRUE(sender);
        for (int fd : sockets())
            if (!before.contains(fd))
                senderSockets.insert(fd);
    }

    // Another program taps Shift `taps` times and releases it.
    void tapShift(Display* other, int taps)
    {
        for (int i = 0; i < taps; ++i) {
            XTestFakeKeyEvent(other, x(56), True, CurrentTime);
            XTestFakeKeyEvent(other, x(56), False, CurrentTime);
            if (i % 1000 == 999)
                XSync(other, False);
        }
        XSync(other, False);
    }

    test::XvfbServer server;
    ExpectedEventQueue expected;
    std::unique_ptr<X11KeySender> sender;
    // The sender's connection.
    std::set<int> senderSockets;
};

} // namespace

// Another program taps Shift many times and then holds Alt: the sender's Ctrl+C reaches the window
// as Ctrl+C, however many changes of the modifiers came before (an odd and an even count each, so
// that the last change a stale view might hold is Shift down for one and up for the other).
TEST_F(X11KeySenderTest, AShortcutLiftsTheAltHeldNowWhateverCameBefore)
{
    FocusedWindow window(server.name());
    Connection other = connect(server.name());
    ASSERT_TRUE(other);
    sender->press(0, 0); // A, as the sender's earlier work
    ASSERT_TRUE(window.stateOfPress(x(0)));

    for (int taps : {0, 3'000, 3'001, 5'000, 5'001, 20'000, 20'001}) {
        tapShift(other.get(), taps);
        XTestFakeKeyEvent(other.get(), x(58), True, CurrentTime);
        XSync(other.get(), False);
        sender->press(8, KeyModifiers::command);
        EXPECT_EQ(window.stateOfPress(x(8)), std::optional<unsigned>(ControlMask)) << taps << " taps";
        XTestFakeKeyEvent(other.get(), x(58), False, CurrentTime);
        XSync(other.get(), False);
    }
}

// A day of the user's modifier keys between two presses leaves nothing waiting at the server for
// the sender.
TEST_F(X11KeySenderTest, ModifierChangesDoNotPileUpForTheSender)
{
    Connection other = connect(server.name());
    ASSERT_TRUE(other);
    sender->press(0, 0);
    sender->sync();

    tapShift(other.get(), 100'000);
    ASSERT_FALSE(senderSockets.empty());
    EXPECT_LT(unreadBytes(senderSockets), size_t(4096));
}
