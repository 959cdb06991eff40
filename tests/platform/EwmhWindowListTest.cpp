/*
 * Checks how EwmhWindowList turns window properties on an X server into window descriptions and a
 * frontmost process. The fixture starts an Xvfb server and plays the window manager over the same
 * display connection that the list reads through. Each fixture test creates windows or publishes
 * properties as it needs, then asks the list and compares. What is absent matters as much as what
 * is there: a missing property, a destroyed window and a null display have their own expected
 * answers.
 */
#include "platform/windows/EwmhWindowList.h"
#include "tests/support/Requirement.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/support/XvfbServer.h"

#include <X11/Xatom.h>

using platform::EwmhWindowList;
using platform::WindowDescription;

namespace {

// Plays the window manager: creates client windows and publishes the EWMH root properties.
class EwmhWindowListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LEXORA_REQUIRE(server.display(), "Xvfb is not available");
        display = server.display();
        root = DefaultRootWindow(display);
    }

    // The XSync makes the server handle creation and mapping before the test goes on. Passing
    // false for mapped leaves a window that exists but is not shown.
    Window window(int x, int y, int width, int height, bool mapped = true)
    {
        Window created = XCreateSimpleWindow(display, root, x, y, unsigned(width), unsigned(height), 0, 0, 0);
        if (mapped)
            XMapWindow(display, created);
        XSync(display, False);
        return created;
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    // Xlib takes format 32 data as an array of C longs, even where a long has 64 bits, so the
    // value must be an unsigned long and not a 32-bit integer. Xlib copies it before returning, so
    // the address of a parameter will do.
    void setCardinal(Window target, const char* property, unsigned long value)
    {
        XChangeProperty(display, target, atom(property), XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&value), 1);
    }

    void setAtom(Window target, const char* property, const char* value)
    {
        Atom item = atom(value);
        XChangeProperty(display, target, atom(property), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&item), 1);
    }

    void setWindows(Window target, const char* property, std::vector<Window> windows)
    {
        std::vector<unsigned long> items(windows.begin(), windows.end());
        XChangeProperty(display, target, atom(property), XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(items.data()), int(items.size()));
        XSync(display, False);
    }

    // Owns the connection; display is borrowed from it and must not be closed by a test.
    test::XvfbServer server;
    Display* display = nullptr;
    Window root = None;
};

} // namespace

TEST_F(EwmhWindowListTest, ListsVisibleWindowsFrontToBackWithTheirFacts)
{
    Window back = window(10, 20, 300, 200);
    Window front = window(400, 50, 500, 400);
    Window unmapped = window(0, 0, 50, 50, false);
    // Mapped like an ordinary window, so that its hidden state alone can keep it out of the list.
    Window minimised = window(0, 0, 60, 60);
    Window dock = window(0, 760, 1280, 40);
    Window desktop = window(0, 0, 1280, 800);
    setCardinal(back, "_NET_WM_PID", 111);
    setCardinal(front, "_NET_WM_PID", 222);
    // Opacity runs up to 0xFFFFFFFF, so 0x7FFFFFFF is 2147483647 / 4294967295, just under 0.5;
    // hence the tolerance below.
    setCardinal(front, "_NET_WM_WINDOW_OPACITY", 0x7FFFFFFF);
    setAtom(minimised, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN");
    setAtom(dock, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK");
    setAtom(desktop, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP");
    // This property lists windows from bottom to top, while the result is front to back. Of these
    // six, desktop, unmapped and minimised are dropped, which leaves dock, front, back.
    setWindows(root, "_NET_CLIENT_LIST_STACKING", {desktop, back, unmapped, minimised, front, dock});

    EwmhWindowList list(display);
    auto windows = list.onScreenWindows();
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 3u);

    EXPECT_EQ((*windows)[0].layer, EwmhWindowList::kDockLayer);
    EXPECT_EQ((*windows)[0].ownerPID, std::nullopt);

    const WindowDescription& first = (*windows)[1];
    EXPECT_EQ(first.ownerPID, 222);
    EXPECT_EQ(first.layer, 0);
    ASSERT_TRUE(first.alpha);
    EXPECT_NEAR(*first.alpha, 0.5, 0.001);
    EXPECT_EQ(first.bounds, (base::Rect{400, 50, 500, 400}));

    const WindowDescription& second = (*windows)[2];
    EXPECT_EQ(second.ownerPID, 111);
    // No opacity was published for this window, and that is reported as unknown rather than as 1.
    EXPECT_EQ(second.alpha, std::nullopt);
    EXPECT_EQ(second.bounds, (base::Rect{10, 20, 300, 200}));
}

TEST_F(EwmhWindowListTest, FrontApplicationIsTheActiveWindowsProcess)
{
    EwmhWindowList list(display);
    EXPECT_EQ(list.frontmostApplicationPID(), std::nullopt);

    Window active = window(0, 0, 200, 200);
    setCardinal(active, "_NET_WM_PID", 4321);
    setWindows(root, "_NET_ACTIVE_WINDOW", {active});
    EXPECT_EQ(list.frontmostApplicationPID(), 4321);

    // An active window without a process must give no answer; the 4321 from before must not
    // linger.
    Window withoutPID = window(0, 0, 200, 200);
    setWindows(root, "_NET_ACTIVE_WINDOW", {withoutPID});
    EXPECT_EQ(list.frontmostApplicationPID(), std::nullopt);
}

TEST_F(EwmhWindowListTest, WithoutAWindowManagerThereIsNoList)
{
    EwmhWindowList list(display);
    // An unpublished list gives nullopt, which callers can tell from a list with no windows in it.
    EXPECT_EQ(list.onScreenWindows(), std::nullopt);
}

TEST_F(EwmhWindowListTest, WindowThatVanishedIsSkipped)
{
    Window kept = window(0, 0, 200, 200);
    Window gone = window(0, 0, 200, 200);
    setWindows(root, "_NET_CLIENT_LIST_STACKING", {kept, gone});
    // The published property still names the destroyed window. Asking about it raises BadWindow,
    // and Xlib's default handler would end the process, so getting as far as the count also shows
    // that the error was dealt with.
    XDestroyWindow(display, gone);
    XSync(display, False);

    EwmhWindowList list(display);
    auto windows = list.onScreenWindows();
    ASSERT_TRUE(windows);
    EXPECT_EQ(windows->size(), 1u);
}

TEST(EwmhWindowList, WithoutAnXServerThereIsNothing)
{
    EwmhWindowList list(nullptr);
    EXPECT_EQ(list.frontmostApplicationPID(), std::nullopt);
    EXPECT_EQ(list.onScreenWindows(), std::nullopt);
}
