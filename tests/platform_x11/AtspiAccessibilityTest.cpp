#include "app/textio/Clipboard.h"
#include "app/textio/ContextCapture.h"
#include "base/MainLoop.h"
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
#include <csignal>
#include <cstdlib>
#include <thread>

using platform::AccessibleRole;
using platform::TextRange;
using namespace std::chrono_literals;

namespace {

// Plays the window manager: says which window is active.
void setActiveWindow(Display* display, unsigned long window)
{
    Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
        reinterpret_cast<unsigned char*>(&window), 1);
    XFlush(display);
}

// A window of another program, process 1.
Window otherProgramsWindow(Display* display)
{
    Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    long pid = 1;
    XChangeProperty(display, other, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
        PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    return other;
}

class AtspiAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& environment = test::x11TestEnvironment();
        LEXORA_REQUIRE(!environment.displayName().empty(), "Xvfb is not available");
        LEXORA_REQUIRE(!environment.busAddress().empty(), "dbus-daemon is not available");
        display_ = XOpenDisplay(environment.displayName().c_str());
        ASSERT_TRUE(display_);
        window_ = std::make_unique<platform::X11ActiveWindow>(environment.displayName());
        accessibility_ = std::make_unique<platform::AtspiAccessibility>(*window_);
        helper_ = std::make_unique<test::ChildProcess>("./accessible_helper",
            std::vector<std::string>{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "QT_QPA_PLATFORM=xcb"});
        std::string ready = helper_->readLine();
        LEXORA_REQUIRE(ready.starts_with("ready "), "the accessible helper did not start");
        helperWindow_ = std::stoul(ready.substr(6));
        // As a window manager does: the mapped window gets the input focus and becomes active.
        ASSERT_TRUE(test::spinUntil([&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display_, helperWindow_, &attributes)
                && attributes.map_state == IsViewable;
        }));
        XSetInputFocus(display_, helperWindow_, RevertToParent, CurrentTime);
        setActiveWindow(display_, helperWindow_);
        ASSERT_TRUE(test::spinUntil([&] {
            auto front = window_->frontApplication();
            return front && front->pid == helper_->pid();
        }));
    }

    void TearDown() override
    {
        helper_.reset();
        accessibility_.reset();
        window_.reset();
        if (display_)
            XCloseDisplay(display_);
    }

    // Focuses a field of the helper and waits until accessibility sees it.
    std::shared_ptr<platform::AccessibleElement> focus(const std::string& command, AccessibleRole role)
    {
        helper_->send(command);
        EXPECT_EQ(helper_->readLine(), "focused");
        std::shared_ptr<platform::AccessibleElement> element;
        bool found = test::spinUntil(
            [&] {
                element = accessibility_->focusedElement(250ms);
                return element && element->role() == role;
            },
            30);
        return found ? element : nullptr;
    }

    Display* display_ = nullptr;
    std::unique_ptr<platform::X11ActiveWindow> window_;
    std::unique_ptr<platform::AtspiAccessibility> accessibility_;
    std::unique_ptr<test::ChildProcess> helper_;
    unsigned long helperWindow_ = 0;
};

} // namespace

TEST_F(AtspiAccessibilityTest, ReadsTheFocusedTextSelectionAndExtents)
{
    auto element = focus("focus line 6 11", AccessibleRole::text);
    LEXORA_REQUIRE(element, "the helper's fields are not seen through AT-SPI");
    EXPECT_EQ(element->processId(), helper_->pid());
    EXPECT_TRUE(element->isEditable());
    EXPECT_TRUE(test::spinUntil([&] { return element->selectedRange() == TextRange{6, 5}; }));
    EXPECT_EQ(element->selectedText(), "world");
    EXPECT_EQ(element->text({0, 5}), "hello");
    auto bounds = element->bounds({6, 5});
    ASSERT_TRUE(bounds);
    EXPECT_GT(bounds->height, 0);
    EXPECT_GT(bounds->width, 0);
    // Asked together, as the panel asks for a selection's extents and text.
    auto both = element->boundsAndText({6, 2}, {6, 5});
    EXPECT_EQ(both.bounds, element->bounds({6, 2}));
    EXPECT_EQ(both.text, "world");
    auto frame = element->frame();
    ASSERT_TRUE(frame);
    EXPECT_GE(frame->width, bounds->width);
    auto runs = element->attributedText({0, 11});
    ASSERT_TRUE(runs);
    std::string joined;
    for (const auto& run : *runs)
        joined += run.text;
    EXPECT_EQ(joined, "hello world");
}

// Asked with its range, the element of a known focus comes with its states, selection and caret
// read in one round trip; what it says must be what the toolkit answers one question at a time.
TEST_F(AtspiAccessibilityTest, TheKnownFocusComesWithItsSelectionOrCaret)
{
    struct Case {
        const char* command;
        TextRange range;
    };
    for (const Case& c : {Case{"focus line 6 11", {6, 5}}, Case{"focus line 4 4", {4, 0}}}) {
        SCOPED_TRACE(c.command);
        LEXORA_REQUIRE(focus(c.command, AccessibleRole::text), "the helper's fields are not seen through AT-SPI");
        auto element = accessibility_->focusedElementWithRange(250ms);
        ASSERT_TRUE(element);
        EXPECT_TRUE(element->isEditable());
        EXPECT_EQ(element->selectedRange(), c.range);
        // Asked again, the element asks the toolkit.
        EXPECT_EQ(element->selectedRange(), c.range);
    }
}

TEST_F(AtspiAccessibilityTest, APasswordFieldIsSecure)
{
    auto element = focus("focus password", AccessibleRole::passwordText);
    LEXORA_REQUIRE(element, "the helper's fields are not seen through AT-SPI");
    EXPECT_EQ(accessibility_->focusedRole(), AccessibleRole::passwordText);
}

// A password field refuses its selection to accessibility; the capture must not fall back to
// pressing the copy shortcut in it.
TEST_F(AtspiAccessibilityTest, TheCaptureNeverCopiesFromAPasswordField)
{
    auto element = focus("focus password", AccessibleRole::passwordText);
    LEXORA_REQUIRE(element, "the helper's fields are not seen through AT-SPI");
    platform::sim::SimPrivacyAccess privacy;
    privacy.states[platform::Privacy::accessibility] = platform::PrivacyState::granted;
    platform::installPrivacyAccess(&privacy);
    platform::installAccessibility(accessibility_.get());
    platform::installActiveWindow(window_.get());
    int presses = 0;
    lexora::Clipboard::installKeyPoster(
        {[&](uint16_t, uint64_t) { ++presses; }, [] { return lexora::Clipboard::Exchange::shortcuts; }});
    std::optional<lexora::CapturedContext> captured;
    lexora::ContextCapture::capture(false, [&](lexora::CapturedContext context) { captured = std::move(context); });
    EXPECT_TRUE(test::spinUntil([&] { return captured.has_value(); }));
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(captured.value_or(lexora::CapturedContext{}).text, "");
    lexora::Clipboard::installKeyPoster({});
    platform::installActiveWindow(nullptr);
    platform::installAccessibility(nullptr);
    platform::installPrivacyAccess(nullptr);
}

TEST_F(AtspiAccessibilityTest, AFocusInAnotherApplicationsWindowIsNotHandedOut)
{
    auto element = focus("focus line", AccessibleRole::text);
    LEXORA_REQUIRE(element, "the helper's fields are not seen through AT-SPI");
    // Another program's window becomes active; the helper's field must not be read for it.
    const Window other = otherProgramsWindow(display_);
    setActiveWindow(display_, other);
    ASSERT_TRUE(test::spinUntil(
        [&] { return window_->frontApplication() && window_->frontApplication()->pid == 1; }));
    EXPECT_EQ(accessibility_->focusedElement(250ms), nullptr);
    EXPECT_EQ(accessibility_->focusedRole(), std::nullopt);
}

TEST_F(AtspiAccessibilityTest, AStoppedApplicationAnswersWithinTheTimeOut)
{
    auto element = focus("focus line 0 5", AccessibleRole::text);
    LEXORA_REQUIRE(element, "the helper's fields are not seen through AT-SPI");
    ::kill(helper_->pid(), SIGSTOP);
    auto start = std::chrono::steady_clock::now();
    auto stopped = accessibility_->focusedElement(250ms);
    if (stopped) {
        EXPECT_FALSE(stopped->selectedRange());
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The focus check and one read, each bounded by the time-out, with room for a loaded machine.
    EXPECT_LT(elapsed, 1500ms);
    ::kill(helper_->pid(), SIGCONT);
}

TEST_F(AtspiAccessibilityTest, ActivationsAndKeyboardGrabsAreSeen)
{
    // Every notice posted so far has been told.
    auto drain = [] {
        bool drained = false;
        base::mainLoop().post([&] { drained = true; });
        return test::spinUntil([&] { return drained; });
    };
    ASSERT_TRUE(drain());
    int activations = 0;
    auto subscription = window_->onActivation([&] { ++activations; });
    auto front = window_->frontApplication();
    ASSERT_TRUE(front);
    EXPECT_EQ(front->pid, helper_->pid());
    EXPECT_FALSE(front->name.empty());

    // The window manager writes the active window again for the window that has it: no news.
    setActiveWindow(display_, helperWindow_);
    const Window other = otherProgramsWindow(display_);
    setActiveWindow(display_, other);
    ASSERT_TRUE(test::spinUntil(
        [&] { return activations > 0 && window_->frontApplication() && window_->frontApplication()->pid == 1; }));
    ASSERT_TRUE(drain());
    EXPECT_EQ(activations, 1);
    setActiveWindow(display_, helperWindow_);
    EXPECT_TRUE(test::spinUntil([&] { return activations > 1; }));
    // Another window and back, both read before the main loop turns, as when a program lends the
    // focus to another window for a few keys: no news by then.
    auto readAs = [&](int32_t expected) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            auto front = window_->frontApplication();
            if (front && front->pid == expected)
                return true;
            std::this_thread::yield();
        }
        return false;
    };
    const int told = activations;
    setActiveWindow(display_, other);
    ASSERT_TRUE(readAs(1));
    setActiveWindow(display_, helperWindow_);
    ASSERT_TRUE(readAs(helper_->pid()));
    ASSERT_TRUE(drain());
    EXPECT_EQ(activations, told);

    helper_->send("focus line");
    ASSERT_EQ(helper_->readLine(), "focused");
    XSync(display_, False);
    ASSERT_EQ(XGrabKeyboard(
                  display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync, CurrentTime),
        GrabSuccess);
    XFlush(display_);
    EXPECT_TRUE(test::spinUntil([&] { return window_->keyboardGrabbed(); }, 5));
    XUngrabKeyboard(display_, CurrentTime);
    XFlush(display_);
    EXPECT_TRUE(test::spinUntil([&] { return !window_->keyboardGrabbed(); }, 5));
}
