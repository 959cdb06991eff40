// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include "tests/support/MainLoopFixture.h"
#include "tests/support/Requirement.h"
#include <gtest/gtest.h>

#include "app/switcher/SelectionConversion.h"
#include "app/textio/Clipboard.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "platform/windows/X11ActiveWindow.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

using namespace lexora;
using namespace std::chrono_literals;

namespace {

// Windows of the common terminals, made active on a private X server as a window manager would;
// no copy key goes to any: with nothing selected, a terminal passes Ctrl+Shift+C on to its program
// as an interrupt, and what it selects is its primary selection.
class TerminalsX11Test : public test::MainLoopTest {
protected:
    // The active window and the pasteboard are installed as plain pointers to this fixture's
    // members, so TearDown has to uninstall them before the members are destroyed.
    void SetUp() override
    {
        LEXORA_REQUIRE(server.display(), "Xvfb is not available");
        active = std::make_unique<platform::X11ActiveWindow>(server.name());
        platform::installActiveWindow(active.get());
        platform::installPasteboard(&pasteboard);
        // This poster stands in for the real one: it records the flags of a key and sends nothing
        // to the X server. An empty `pressed` therefore means that no copy key was posted.
        Clipboard::installKeyPoster({[this](uint16_t, uint64_t flags) { pressed.push_back(flags); }, {}});
    }
    void TearDown() override
    {
        // Work still queued in the loop runs first, while the poster, the pasteboard and the
        // active window are still installed. Uninstalling them before the drain would let that
        // work run without them.
        loop.drain();
        Clipboard::installKeyPoster({});
        platform::installPasteboard(nullptr);
        platform::installActiveWindow(nullptr);
    }

    // A window with this WM_CLASS becomes the active one.
    void activate(const char* instance, const char* windowClass)
    {
        Display* d = server.display();
        // The window is never mapped. It counts as active because the root window's
        // _NET_ACTIVE_WINDOW names it, which is the part a window manager would play.
        Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(windowClass)};
        XSetClassHint(d, window, &hint);
        Atom activeAtom = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        // With format 32, Xlib reads the data as an array of long, whatever the size of long.
        // Window is an unsigned long, so its address can be passed as it is.
        XChangeProperty(d, DefaultRootWindow(d), activeAtom, XA_WINDOW, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(&window), 1);
        // The requests go out on this display connection while `active` was opened separately by
        // server name, so they must have reached the server before the wait below can succeed.
        XSync(d, False);
        // The expected identity is computed from the class alone. Waiting for both its id and its
        // name keeps the previous case's window from being taken for this one.
        const auto expected = platform::X11ActiveWindow::identify({}, windowClass);
        ASSERT_TRUE(loop.runUntil([&] {
            auto front = active->frontApplication();
            return front && front->id == expected.id && front->name == expected.name;
        })) << windowClass;
    }

    // The flags of the copy shortcut sent to the front window; none when no key went.
    std::optional<uint64_t> copyFlags()
    {
        // The vector gathers flags across calls, so a key from an earlier case would otherwise be
        // reported for this one.
        pressed.clear();
        Clipboard::copySelection(Clipboard::kCopyTimeout, [](auto) {});
        // Advancing by the whole timeout lets a copy that nobody answers run out, so it does not
        // reach into the next case.
        loop.advance(Clipboard::kCopyTimeout);
        return pressed.empty() ? std::nullopt : std::optional(pressed.front());
    }

    // The server is declared first and so destroyed last, after `active`, which was opened on it.
    test::XvfbServer server;
    std::unique_ptr<platform::X11ActiveWindow> active;
    platform::sim::SimPasteboard pasteboard;
    std::vector<uint64_t> pressed;
};

} // namespace

TEST_F(TerminalsX11Test, TerminalsCopyWithNoKey)
{
    constexpr uint64_t kNoKey = 0;
    const struct {
        const char* instance;
        const char* windowClass;
        bool terminal;
        // Rows for terminals leave this at its default of 0. For XTerm, copyFlags() returns
        // nullopt, value_or makes it 0, and the two match. The gedit row sets the command flag,
        // and so also proves that the recording poster notices a key when one is sent.
        uint64_t expected = kNoKey;
    } cases[] = {
        {"xterm", "XTerm", true},
        {"uxterm", "UXTerm", true},
        {"urxvt", "URxvt", true},
        {"st-256color", "st-256color", true},
        {"kitty", "kitty", true},
        {"Alacritty", "Alacritty", true},
        {"foot", "foot", true},
        {"org.wezfurlong.wezterm", "org.wezfurlong.wezterm", true},
        {"terminator", "Terminator", true},
        {"tilix", "Tilix", true},
        {"xfce4-terminal", "Xfce4-terminal", true},
        {"qterminal", "qterminal", true},
        {"lxterminal", "Lxterminal", true},
        {"gnome-terminal-server", "Gnome-terminal", true},
        {"konsole", "konsole", true},
        {"mate-terminal", "Mate-terminal", true},
        {"gedit", "Gedit", false, Clipboard::kCommandFlag},
    };
    for (const auto& c : cases) {
        activate(c.instance, c.windowClass);
        EXPECT_EQ(copyFlags().value_or(kNoKey), c.expected) << c.windowClass;
        EXPECT_EQ(Clipboard::isTerminalApplication(c.windowClass), c.terminal) << c.windowClass;
    }
}

// The ids come in several forms: window classes, Debian's names and reverse-domain application
// ids. Both functions must accept all of them, or a terminal would be treated as one by the
// clipboard and not by the conversion.
TEST(Terminals, OneListServesTheClipboardAndTheConversion)
{
    for (const char* id : {"debian-xterm", "debian-uxterm", "XTerm", "UXTerm", "URxvt", "rxvt-unicode",
             "org.gnome.Terminal", "org.kde.konsole", "com.gexperts.Tilix", "org.codeberg.dnkl.foot"}) {
        EXPECT_TRUE(Clipboard::isTerminalApplication(id)) << id;
        EXPECT_TRUE(SelectionConversion::copiesWholeLine(std::string(id))) << id;
    }
    // An empty id is no terminal. Neither is "stx", although it begins with the name of the
    // terminal st: a shared prefix is not enough, while "st-256color" in the test above does
    // match.
    for (const char* id : {"", "org.gnome.TextEditor", "firefox", "stx"})
        EXPECT_FALSE(Clipboard::isTerminalApplication(id)) << id;
}
