/*
 * Runs the panel's context capture against a real GTK editor in another process, with the real
 * accessibility and active window code but simulated privacy access and a key poster that only
 * counts. The test plays the window manager, waits until accessibility reports the selection,
 * captures, and then pings the editor. The installed objects are locals, so they are uninstalled
 * at the end, before they go.
 */
#include "app/textio/Clipboard.h"
#include "app/textio/ContextCapture.h"
#include "platform/accessibility/AtspiAccessibility.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "platform/windows/X11ActiveWindow.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

using namespace std::chrono_literals;

// A real GTK editor with 10 MB selected: opening the panel over it leaves the editor answering
// (GTK measures a range's extents one character at a time), and the panel gets the whole
// selection from accessibility, with no copy.
TEST(LongSelectionX11, TheEditorKeepsAnsweringAndThePanelGetsTheSelection)
{
    auto& environment = test::x11TestEnvironment();
    LEXORA_REQUIRE(!environment.displayName().empty(), "Xvfb is not available");
    LEXORA_REQUIRE(!environment.busAddress().empty(), "dbus-daemon is not available");
    constexpr size_t kBytes = 10'000'000;
    Display* display = XOpenDisplay(environment.displayName().c_str());
    ASSERT_TRUE(display);
    platform::X11ActiveWindow window(environment.displayName());
    platform::AtspiAccessibility accessibility(window);
    test::ChildProcess editor(
        TEST_DATA_DIR "/gtk/text-view", {"LEXORA_TEXT_BYTES=" + std::to_string(kBytes)});
    std::string ready = editor.readLine(60);
    LEXORA_REQUIRE(ready.starts_with("ready "), "the GTK editor did not start (python3-gi, gir1.2-gtk-3.0)");
    // The line holds the window and the selection's size in bytes: for "ready 123 456" the first
    // number ends at offset 3 of "123 456", so the second is read from offset 9 of the line, its
    // leading space skipped.
    size_t end = 0;
    unsigned long editorWindow = std::stoul(ready.substr(6), &end);
    const size_t selectedBytes = std::stoul(ready.substr(6 + end));
    ASSERT_GT(selectedBytes, kBytes - 8);
    // As a window manager does: the window gets the input focus and becomes active.
    XSetInputFocus(display, editorWindow, RevertToParent, CurrentTime);
    Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&editorWindow), 1);
    XFlush(display);
    // Focus and selection reach accessibility some time after the X requests; a capture before
    // that could find no selection and fail for the wrong reason.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            auto element = accessibility.focusedElement(250ms);
            auto range = element ? element->selectedRange() : std::nullopt;
            return range && range->length > 0;
        },
        60));

    platform::sim::SimPrivacyAccess privacy;
    privacy.states[platform::Privacy::accessibility] = platform::PrivacyState::granted;
    platform::installPrivacyAccess(&privacy);
    platform::installAccessibility(&accessibility);
    platform::installActiveWindow(&window);
    int copies = 0;
    // No key reaches the editor: a capture that fell back to copying the selection would show up
    // as a count above zero.
    lexora::Clipboard::installKeyPoster(
        {[&](uint16_t, uint64_t) { ++copies; }, [] { return lexora::Clipboard::Exchange::shortcuts; }});
    std::optional<lexora::CapturedContext> captured;
    lexora::ContextCapture::capture(
        false, [&](lexora::CapturedContext context) { captured = std::move(context); });
    // Not fatal, so that the ping still runs when no capture comes and shows whether the editor
    // itself is stuck.
    EXPECT_TRUE(test::spinUntil([&] { return captured.has_value(); }, 30));

    editor.send("ping");
    EXPECT_EQ(editor.readLine(5), "pong") << "the editor stopped answering";
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->text.size(), selectedBytes);
    EXPECT_TRUE(captured->text.starts_with("съешь же ещё"));
    EXPECT_EQ(copies, 0);
    EXPECT_TRUE(captured->inputAnchor.has_value());

    lexora::Clipboard::installKeyPoster({});
    platform::installActiveWindow(nullptr);
    platform::installAccessibility(nullptr);
    platform::installPrivacyAccess(nullptr);
    XCloseDisplay(display);
}
